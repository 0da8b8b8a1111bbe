// Drives the pages that call the lookup endpoints in Debian's Chromium,
// headless, through playwright-core, with hostile names in the meet.
//
//   node lookups.mjs BASE_URL ATHLETE_ID RELAY_ID RUNNING_ID RELAY_EVENT_ID
//
// Opens two lookups directly (their text must not run), adds the athlete
// and the relay team into empty boxes of the seeding adjustment pages
// through the pages' own lookup calls, and lets the athlete editor's
// capitalisation lookup rewrite a typed name.  Prints one JSON object with
// what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

// Adds a competitor into the first empty box of the adjustment page, as the
// pop-up list does; returns the box's name and team texts.
async function addIntoEmptyBox(page, id) {
    return page.evaluate((nId) => {
        const i = aBoxes.findIndex((b) => !oCells[CellKey(b.heat, b.lane)]);
        iOpenBox = i;
        addAthleteReturn(i, nId);
        const div = aBoxes[i].div;
        return { name: div.querySelector('.name').textContent.trim(),
                 abbr: div.querySelector('.abbr').textContent.trim() };
    }, id);
}

async function lookups(browser, base, athleteId, relayId, runningId, relayEventId) {
    const page = await openPage(browser);
    const seen = {};

    await page.goto(base + '/AutoCap.html?text=' + encodeURIComponent('<svg/onload=alert(1)>'), { waitUntil: 'load' });
    seen.autoCapText = await page.evaluate(() => document.body.innerText);
    await page.goto(base + '/GetAthlete.html?athleteid=' + athleteId, { waitUntil: 'load' });
    seen.athleteText = await page.evaluate(() => document.body.innerText);

    await page.goto(base + '/AdjustSeeding.html?eventid=' + runningId + '&roundid=0', { waitUntil: 'load' });
    seen.athleteBox = await addIntoEmptyBox(page, Number(athleteId));
    await page.goto(base + '/AdjustSeeding.html?eventid=' + relayEventId + '&roundid=0', { waitUntil: 'load' });
    seen.relayBox = await addIntoEmptyBox(page, -Number(relayId));

    await page.goto(base + '/EditAthlete.html?id=' + athleteId, { waitUntil: 'load' });
    await page.locator('input[name=fname]').fill("o'brien A&M </script>");
    await page.locator('input[name=lname]').focus();
    await page.waitForFunction(() => document.mainForm.fname.value.startsWith('O'));
    seen.autoCapped = await page.locator('input[name=fname]').inputValue();

    seen.errors = page.lorvaneErrors;
    seen.dialogs = page.lorvaneDialogs;
    return seen;
}

const args = process.argv.slice(2);
if (args.length !== 5) {
    process.stderr.write('usage: node lookups.mjs BASE_URL ATHLETE_ID RELAY_ID RUNNING_ID RELAY_EVENT_ID\n');
    process.exit(2);
}
runScenario('lookups', (browser) => lookups(browser, ...args));
