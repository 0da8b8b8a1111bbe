// Drives /AnnouncerOld.html in Debian's Chromium, headless.
//
//   node announcer_old.mjs BASE_URL DASH_ID HEP_ID HEP_OVERVIEW SHOT_FILE
//       waits for the event lists; views the seeded round DASH_ID; views
//       the combined overview of HEP_ID (round number HEP_OVERVIEW); shows
//       the team scores and measures where their tables stand; shows an
//       answer that does not evaluate; switches to the teams and the
//       athletes lists.  Keeps a screenshot of the team scores.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

async function body(page) {
    return page.evaluate(() => {
        const div = document.getElementById('divBody');
        return { text: div.innerText, html: div.innerHTML,
                 sendButtons: div.querySelectorAll('input[value="Send Results to Score Board"]').length };
    });
}

async function run(browser, base, dashId, hepId, overview, shot) {
    const page = await openPage(browser);
    const seen = {};
    await page.goto(base + '/AnnouncerOld.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('divList').innerText.includes('Running Events Results'));
    seen.list = await page.evaluate(() => document.getElementById('divList').innerText);

    await page.locator('input[onclick="ViewEvent(' + dashId + ', 0)"]').click();
    await page.waitForFunction(() => document.querySelector('#divBody h2') !== null);
    seen.event = await body(page);

    await page.locator('input[onclick="ViewResults(' + hepId + ', ' + overview + ')"]').click();
    await page.waitForFunction(() => document.querySelector('#divBody h2') === null &&
        document.getElementById('divBody').innerHTML != '');
    seen.overview = await body(page);

    await page.locator('input[value="Team Scores"]').click();
    await page.waitForFunction(() => document.querySelector('#divBody table.teamScores') !== null);
    seen.teams = await page.evaluate(() => {
        const box = (el) => {
            const r = el.getBoundingClientRect();
            return { x: r.x, y: r.y, width: r.width, height: r.height, text: el.innerText };
        };
        return {
            cells: Array.from(document.querySelectorAll('#divBody table.mainTable td[width="49%"]')).map(box),
            tables: Array.from(document.querySelectorAll('#divBody table.teamScores')).map(box),
            buttons: Array.from(document.querySelectorAll('#divBody input[value="Send Results to Score Board"]'))
                .map((b) => b.getAttribute('onclick')),
        };
    });
    await page.screenshot({ path: shot, fullPage: true });

    await page.evaluate(() => ViewResults(999999, 1));
    seen.broken = await body(page);

    await page.locator('input[value="Teams"]').click();
    await page.waitForFunction(() => document.getElementById('divList').innerHTML.includes('ViewTeam(0)'));
    seen.teamList = await page.evaluate(() => document.getElementById('divList').innerText);
    await page.locator('input[value="Athletes"]').click();
    await page.waitForFunction(() => {
        const img = document.querySelector('#divList img');
        return img && img.complete && img.naturalWidth > 0;
    });
    seen.athletes = await page.evaluate(() => document.getElementById('divList').innerText);

    seen.errors = page.lorvaneErrors;
    return seen;
}

async function runBoard(browser, base, hepId, overview) {
    const page = await openPage(browser);
    await page.goto(base + '/AnnouncerOld.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('divList').innerText.includes('Combined Events'));
    await page.locator('input[onclick="ViewResults(' + hepId + ', ' + overview + ')"]').click();
    await page.waitForFunction(() => document.getElementById('divBody').innerHTML != '');
    const seen = await body(page);
    seen.errors = page.lorvaneErrors;
    return seen;
}

const [base, dashId, hepId, overview, shot] = process.argv.slice(2);
if (shot)
    await runScenario('announcer_old', (browser) => run(browser, base, dashId, hepId, overview, shot));
else
    await runScenario('announcer_old_board', (browser) => runBoard(browser, base, hepId, overview));
