// Drives the cross-country entry page and the race's results page in
// Debian's Chromium, headless.
//
//   node crosscountry.mjs BASE_URL EVENT_ID BIB...
//       types each bib on /ccEnterResults.html as an official does (the
//       Bib box, then Enter), waiting for each line's place before the
//       next; reads every line's score and the team-score table under the
//       lines; then reads the print frame of the race's results page and
//       of the team-scores page; last, on the older announcer's team
//       scores, the send buttons, and the browser board once the race's
//       button was pressed.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { HANG_MS, openPage, runScenario } from './launch.mjs';

// The rows of the team-score tables in a document: each row's cell texts.
function teamRows(root) {
    return Array.from(root.querySelectorAll('table.teamScores tr'))
        .map((tr) => Array.from(tr.children).map((td) => td.innerText.trim()));
}

async function frameRows(page) {
    await page.waitForFunction(() => {
        const doc = document.getElementById('printFrame').contentDocument;
        return doc && doc.querySelector('table.teamScores');
    });
    return page.evaluate((fn) => {
        const doc = document.getElementById('printFrame').contentDocument;
        return { teams: eval(fn)(doc), text: doc.body.innerText };
    }, '(' + teamRows.toString() + ')');
}

async function run(browser, base, eventId, bibs) {
    const page = await openPage(browser);
    const seen = { errors: page.lorvaneErrors };

    await page.goto(base + '/ccEnterResults.html?eventid=' + eventId, { waitUntil: 'load' });
    // The first answer makes the blank line and gives its Bib box the focus.
    await page.waitForFunction(() => document.activeElement && document.activeElement.id == 'Bib0');
    seen.tableBefore = await page.evaluate(() => document.getElementById('teamScores').innerText.trim());
    for (let i = 0; i < bibs.length; ++i) {
        await page.keyboard.type(bibs[i]);
        await page.keyboard.press('Enter');
        await page.waitForFunction((n) => {
            const place = document.getElementById('Place' + n);
            return place && place.innerText != '';
        }, i);
        await page.waitForFunction((n) => document.activeElement && document.activeElement.id == 'Bib' + n, i + 1);
    }
    // The table once the last line is in it (Dale's fourth runner); what it
    // shows then is judged by the test.
    await page.waitForFunction(() => document.getElementById('teamScores').innerText.includes('4 of 5 runners'))
        .catch(() => {});
    seen.scores = await page.evaluate((n) => {
        const out = [];
        for (let i = 0; i < n; ++i) out.push(document.getElementById('Score' + i).innerText);
        return out;
    }, bibs.length);
    seen.table = await page.evaluate((fn) => eval(fn)(document.getElementById('teamScores')),
                                     '(' + teamRows.toString() + ')');

    await page.goto(base + '/Results.html?eventid=' + eventId + '&roundid=0', { waitUntil: 'load' });
    seen.results = await frameRows(page);
    await page.goto(base + '/Results.html?eventid=teamresults', { waitUntil: 'load' });
    seen.teamResults = await frameRows(page);

    // The older announcer's team scores: each table's send button; the
    // race's sends the race's team scores to the board.
    await page.goto(base + '/AnnouncerOld.html', { waitUntil: 'load' });
    await page.locator('input[value="Team Scores"]').click();
    await page.waitForFunction(() => document.querySelector('#divBody table.teamScores') !== null);
    const buttons = page.locator('#divBody input[value="Send Results to Score Board"]');
    seen.sendButtons = await buttons.evaluateAll((all) => all.map((b) => b.getAttribute('onclick')));
    await buttons.last().click();
    const end = Date.now() + HANG_MS;
    do {
        seen.board = await (await page.request.get(base + '/ScoreboardStuff.html')).text();
    } while (!seen.board.includes('5000 Meters Team Scores') && Date.now() < end);
    return seen;
}

const [base, eventId, ...bibs] = process.argv.slice(2);
runScenario('crosscountry', (browser) => run(browser, base, eventId, bibs));
