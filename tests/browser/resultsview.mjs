// Drives /Results.html in Debian's Chromium, headless.
//
//   node resultsview.mjs BASE_URL EVENT_ID SHOT_FILE
//       loads the round page of EVENT_ID (round 0) and reads its print
//       frame; unticks DNS, ticks Heats; presses Print (window.print is
//       stubbed in every frame) and records the round-status request;
//       loads the team-scores page and measures where its tables stand;
//       finally closes the meet and asks for the round again, so that the
//       frame must show the unreadable answer as an error.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

// Printing is replaced by a counter in the page and in its frames.
function stubPrint() {
    window.print = function() { window.top.__prints = (window.top.__prints || 0) + 1; };
}

async function frameState(page) {
    return page.evaluate(() => {
        const doc = document.getElementById('printFrame').contentDocument;
        const box = (sel) => {
            const el = doc.querySelector(sel);
            if (!el) return null;
            const r = el.getBoundingClientRect();
            return { x: r.x, y: r.y, width: r.width, height: r.height, text: el.innerText };
        };
        return {
            text: doc.body ? doc.body.innerText : '',
            html: doc.body ? doc.body.innerHTML : '',
            styleSheet: Array.from(doc.querySelectorAll('link')).map((l) => l.getAttribute('href')),
            tables: Array.from(doc.querySelectorAll('div.tableTitle')).map((d) => d.innerText),
            left: box('td.teamLeft table.teamScores'),
            right: box('td.teamRight table.teamScores'),
            both: box('td.teamBoth table.teamScores'),
        };
    });
}

async function run(browser, base, eventId, shot) {
    const page = await openPage(browser);
    const errors = page.lorvaneErrors;
    await page.addInitScript(stubPrint);
    const seen = {};

    await page.goto(base + '/Results.html?eventid=' + eventId + '&roundid=0', { waitUntil: 'load' });
    await page.evaluate(stubPrint);
    seen.first = await frameState(page);

    await page.locator('#DNS').uncheck();
    seen.withoutDns = await frameState(page);
    await page.locator('#H').check();
    seen.withHeats = await frameState(page);
    await page.locator('#FS').check();
    await page.screenshot({ path: shot.replace(/\.png$/, '-round.png'), fullPage: true });

    await page.evaluate(() => {
        window.frames['printFrame'].print = function() { window.__prints = (window.__prints || 0) + 1; };
    });
    const status = page.waitForRequest((r) => r.url().includes('/UpdateRoundStat.html'))
        .then((r) => r.url(), () => null);
    await page.locator('input[value="Print"]').click();
    seen.statusRequest = await status;
    seen.prints = await page.evaluate(() => window.__prints || 0);

    await page.goto(base + '/Results.html?eventid=teamresults', { waitUntil: 'load' });
    seen.teams = await frameState(page);
    seen.jdButtons = await page.locator('input[value="JD"]').count();
    await page.screenshot({ path: shot, fullPage: true });
    // The team-score answer comes as one object, a list, or nothing at all.
    seen.teamShapes = await page.evaluate(() => {
        const table = (sTitle, iAlign, iCount) => {
            const o = { sTitle: sTitle, iCount: iCount === undefined ? 1 : iCount,
                        aScores: [{ iPlace: 1, sTeamName: '<b>A&M</b>', sTeamScore: '2.500' }] };
            if (iAlign !== undefined) o.iAlign = iAlign;
            return o;
        };
        return {
            empty: CreateTeamScores(''),
            none: CreateTeamScores(null),
            single: CreateTeamScores(table('Single')),
            list: CreateTeamScores([table('Women', 1), table('Men', 2), table('Both', 3)]),
            unscored: CreateTeamScores([table('Nothing yet', 1, 0)]),
            points: ['-1.000', '0.000', '10.000', '2.500', '0.333', '7.100'].map((s) => ResultsPointsText(s, true)),
        };
    });

    await page.goto(base + '/Results.html?eventid=' + eventId + '&roundid=0', { waitUntil: 'load' });
    await page.request.get(base + '/CloseMeet.html');
    await page.locator('#O').uncheck();
    seen.afterClose = await frameState(page);

    seen.errors = errors;
    return seen;
}

const [base, eventId, shot] = process.argv.slice(2);
await runScenario('resultsview', (browser) => run(browser, base, eventId, shot));
