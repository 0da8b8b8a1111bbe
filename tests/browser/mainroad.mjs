// A meet director's main road through the program, in Debian's Chromium,
// headless: open the meet from the start page, add two events, register athletes with entries,
// seed the hurdles heats, enter their results with a DQ, seed and enter the
// final, enter the pole vault by its height attempts, and read the results.
//
//   node mainroad.mjs BASE_URL MEET_FOLDER
//
// Prints one JSON object with what it saw (event ids, page texts, script
// errors and dialogs); the Python test judges it and checks the files.
import { HANG_MS, goTo, openPage, runScenario } from './launch.mjs';

const [base, folder] = process.argv.slice(2);

// The three athletes typed through the editor, in both events; more
// hurdlers fill two heats and a final of eight.
const NAMED = [
    { first: 'Cy', last: "O'Brien", team: 'A&M High', hurdles: '15.10', vault: '3.20m' },
    { first: 'Zo\u00eb', last: 'N\u00fa\u00f1ez-Garc\u00eda', team: "St. Mary's High", hurdles: '15.40', vault: '3.00m' },
    { first: 'Di', last: 'Ox', team: 'A&M High', hurdles: '16.00', vault: '2.80m' },
];
const MORE = ['Ada', 'Bea', 'Cai', 'Dot', 'Eve', 'Fae', 'Gia'].map((first, i) => (
    { first, last: 'Runner', team: 'Central High', hurdles: '16.' + (10 + 10 * i) }));

async function saveEvent(page, fields) {
    await page.goto(base + '/EditEvent.html?eventid=-1', { waitUntil: 'load' });
    await page.selectOption('select[name=type]', fields.type);
    await page.selectOption('select[name=rounds]', fields.rounds);
    await page.fill('input[name=name]', fields.name);
    await page.fill('input[name=code]', fields.code);
    await page.selectOption('select[name=gender]', fields.gender);
    if (fields.lanes) await page.fill('input[name=lanes]', fields.lanes);
    for (const [name, value] of Object.entries(fields.boxes || {})) await page.fill(`input[name=${name}]`, value);
    await goTo(page, /SetupEvents\.html/, () => page.click('input[value=Save]'));
}

async function eventIds(page) {
    const text = await page.evaluate(async () => (await fetch('/EventList.json')).text());
    const data = JSON.parse(text.replace('aEvents:', '"aEvents":'));
    const find = (word) => data.aEvents.find((e) => e.sTitle.includes(word)).iEventId;
    return { hurdles: find('Hurdles'), vault: find('Pole Vault') };
}

async function saveAthlete(page, ids, a) {
    await page.goto(base + '/EditAthlete.html?athleteid=-1', { waitUntil: 'load' });
    await page.fill('#fname', a.first);
    await page.fill('#lname', a.last);
    await page.check('#female');
    await page.selectOption('#team', { label: a.team });
    await page.check('#check' + ids.hurdles);
    await page.fill('#seed' + ids.hurdles, a.hurdles);
    if (a.vault) {
        await page.check('#check' + ids.vault);
        await page.fill('#seed' + ids.vault, a.vault);
    }
    await goTo(page, /AthleteList\.html/i, () => page.click('input[value=Save]'));
}

async function seed(page, eventId, round) {
    await page.goto(`${base}/SeedEvent.html?eventid=${eventId}&roundid=${round}`, { waitUntil: 'load' });
    await goTo(page, /AdjustSeeding\.html/i, () => page.click('input[name=next]'));
}

// Types a time into every row of a round, 14.50 upwards in row order, and
// ticks DQ on the row of the athlete named (if any). The lanes come from a
// random draw, so the named athletes get the fastest times: they reach the
// final whatever heat they were drawn into.
async function enterTimes(page, ids, round, dqName) {
    await page.goto(`${base}/EnterResults.html?eventid=${ids.hurdles}&roundid=${round}`, { waitUntil: 'load' });
    const marks = page.locator('input[name=finalMark]');
    const rows = await marks.count();
    for (let i = 0; i < rows; ++i) {
        const line = await page.locator('#dq' + i).locator('xpath=ancestor::*[self::tr or self::div][1]').innerText();
        const named = NAMED.findIndex((a) => line.includes(a.last));
        await marks.nth(i).fill(named >= 0 ? '14.' + (10 + 10 * named) : '14.' + (50 + 3 * i));
        if (dqName && line.includes(dqName)) await page.check('#dq' + i);
    }
    await goTo(page, /events\.html/i, () => page.click('input[name=save]'));
    return rows;
}

await runScenario('mainroad', async (browser) => {
    const seen = {};
    const page = await openPage(browser, { dialogs: [] });

    // 1. The main page frames the start page, which lists the meet folder;
    //    its link opens the events hub in the frame.
    await page.goto(base + '/', { waitUntil: 'load' });
    const start = page.frameLocator('iframe');
    await start.getByText('Avalable Events:').waitFor();
    await start.getByRole('link', { name: folder, exact: true }).click();
    const end = Date.now() + HANG_MS;
    let hub = null;
    while (!(hub = page.frames().find((f) => f !== page.mainFrame() && /\/events\.html$/i.test(f.url())))) {
        if (Date.now() > end) throw new Error('the frame did not reach the events hub: ' + page.frames().map((f) => f.url()));
        await page.waitForTimeout(50);
    }
    await hub.waitForLoadState('load');
    seen.hub = await hub.locator('body').innerText();

    // 2. Two events through the event editor.
    await saveEvent(page, { type: '4', rounds: '2', name: '100 Meter Hurdles', code: '100H', gender: '1', lanes: '8',
                            boxes: { fqual: '1' } });
    await saveEvent(page, { type: '2', rounds: '1', name: 'Pole Vault', code: 'PV', gender: '1' });
    const ids = await eventIds(page);
    seen.ids = ids;
    seen.setupEvents = await page.locator('body').innerText();

    // 3. Athletes through the athlete editor.
    for (const a of NAMED.concat(MORE)) await saveAthlete(page, ids, a);

    // 4. Heats seeded, their times typed with one DQ; the final seeded from
    //    the qualifiers and entered.
    await seed(page, ids.hurdles, 0);
    seen.heatRows = await enterTimes(page, ids, 0, 'Gia');
    await seed(page, ids.hurdles, 1);
    seen.finalRows = await enterTimes(page, ids, 1, null);

    // 5. The pole vault, seeded into one flight, by its height attempts.
    await seed(page, ids.vault, 0);
    await page.goto(`${base}/EnterResults.html?eventid=${ids.vault}&roundid=0`, { waitUntil: 'load' });
    const heights = ['2.80m', '3.00m', '3.20m'];
    const cells = page.locator('input[name=field0]');
    seen.vaultRows = (await cells.count()) - 1;  // the first line holds the heights
    for (let c = 0; c < heights.length; ++c) await page.locator(`input[name=field${c}]`).nth(0).fill(heights[c]);
    const attempts = [['o', 'o', 'xo'], ['o', 'xo', 'xxx'], ['xo', 'xxx', '']];
    for (let r = 0; r < seen.vaultRows; ++r) {
        for (let c = 0; c < heights.length; ++c) {
            if (attempts[r][c]) await page.locator(`input[name=field${c}]`).nth(r + 1).fill(attempts[r][c]);
        }
    }
    await page.click('input[name=calc]');
    await page.waitForFunction(
        () => Array.from(document.querySelectorAll('form[name^=athlete] input[name=finalMark]')).every((e) => e.value));
    seen.vaultBest = await page.locator('input[name=finalMark]').evaluateAll((l) => l.map((e) => e.value));
    await goTo(page, /events\.html/i, () => page.click('input[name=save]'));

    // 6. The results pages.
    await page.goto(`${base}/ViewNormalResults.html?eventid=${ids.hurdles}&roundid=0`, { waitUntil: 'load' });
    seen.heatResults = await page.locator('body').innerText();
    await page.goto(`${base}/ViewNormalResults.html?eventid=${ids.hurdles}&roundid=1`, { waitUntil: 'load' });
    seen.finalResults = await page.locator('body').innerText();
    await page.goto(`${base}/ViewNormalResults.html?eventid=${ids.vault}&roundid=0`, { waitUntil: 'load' });
    seen.vaultResults = await page.locator('body').innerText();

    seen.dialogs = page.lorvaneDialogs;
    seen.errors = page.lorvaneErrors;
    return seen;
});
