// The seeding page of an eight-lane final that a tie at the last
// qualifying place sent nine to, in Debian's Chromium, headless, against a
// running program with that meet open (tests/http/test_qualifying.py).
//
//   node seed_tie.mjs BASE_URL EVENT_ID
//
// "Next" as the page stands is refused with the officials' choices;
// "Seed Another Heat" makes the heats shown the officials' own, and "Next"
// then seeds them.  Prints what it saw as one JSON line; the caller checks
// what was stored.
import { goTo, openPage, runScenario } from './launch.mjs';
import { check, waitForGroups } from './seedpage.mjs';

const [base, eventId] = process.argv.slice(2);
const REFUSAL = "Submit Error: 9 qualifiers for 8 lanes: take one out after the referee's draw, or seed another heat.";

runScenario('seed_tie', async (browser) => {
    const seen = {};
    const page = await openPage(browser, { dialogs: [REFUSAL] });
    await page.goto(base + '/SeedEvent.html?eventid=' + eventId + '&roundid=1', { waitUntil: 'load' });
    // The page's own split: heats of five and four, both computed.
    await waitForGroups(page, ['Heat 2 Count: 5', 'Heat 1 Count: 4']);
    seen.notice = await page.$eval('div.seedNotice', (d) => d.innerText.replace(/\s+/g, ' ').trim());
    // The notice leaves the list where its markers are: the first line
    // stands below the notice and the settings.
    seen.listBelow = await page.evaluate(() => document.getElementById('c0').getBoundingClientRect().top >=
        document.forms.mainForm.getBoundingClientRect().bottom);

    // 1. "Next" as it stands: refused, with what to do.
    const dialog = page.waitForEvent('dialog');
    await page.click('input[name="next"]');
    await dialog;
    seen.dialogs = page.lorvaneDialogs.slice();
    check(page.url().includes('/SeedEvent.html'), 'still on the seeding page', page.url());

    // 2. "Seed Another Heat": the computed break becomes the officials' own.
    await page.click('input[value="Seed Another Heat"]');
    seen.breaks = await page.$$eval('div.solidArrow', (a) => a.map((d) => d.id));
    await waitForGroups(page, ['Heat 2 Count: 5', 'Heat 1 Count: 4']);

    // 3. "Next" seeds and goes on to the adjustment page.
    await goTo(page, /AdjustSeeding\.html\?eventid=\d+&roundid=1$/, () => page.click('input[name="next"]'));
    seen.afterNext = page.url();
    seen.errors = page.lorvaneErrors;
    await page.close();
    return seen;
});
