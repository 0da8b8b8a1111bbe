// Drives the client-side registration pages in Debian's Chromium, headless.
//
//   node registration_pages.mjs BASE_URL TEAM_ID
//
// The meet (tests/http/test_registration_feeds.py feeds_meet) has four
// athletes with awkward names and one team (TEAM_ID).  Loads
// "/AthleteListNew.html", reads its three rendered lists, filters by the
// team and by "Female", selects by typing and with the Down key, then
// presses "Add New Athlete" on "/Registration.html".  Prints one JSON object
// with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, teamId] = process.argv.slice(2);

async function shownNames(page) {
    return page.evaluate(() => Array.from(document.getElementById('athleteTbl').rows)
        .filter((r) => r.style.display !== 'none').map((r) => r.cells[1].textContent));
}

async function count(page) {
    return (await page.locator('#CountDiv').innerText()).replace(/\u00a0/g, ' ').trim();
}

await runScenario('registration_pages', async (browser) => {
    const seen = {};
    const page = await openPage(browser);

    await page.goto(base + '/AthleteListNew.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('athleteTbl').rows.length > 0 &&
        document.getElementById('teamTbl').rows.length > 0 && document.getElementById('divisionTbl').rows.length > 0);
    seen.teams = await page.locator('#teamTbl tr td:first-child').allInnerTexts();
    seen.athletes = await shownNames(page);
    seen.divisions = await page.locator('#divisionTbl tr').allInnerTexts();
    seen.countAll = await count(page);

    await page.locator('#teamTbl tr[data-id="' + teamId + '"] td').first().click();
    seen.teamOnly = await shownNames(page);
    await page.locator('#GenderFemale').click();
    seen.teamFemale = await shownNames(page);
    await page.locator('#GenderBoth').click();
    await page.locator('#teamTbl tr[data-id="-1"] td').first().click();

    // Typing selects the first row at or after the text; Down the next one.
    await page.locator('#AthleteText').pressSequentially('o\'');
    seen.typedCount = await count(page);
    await page.locator('#AthleteText').press('ArrowDown');
    seen.afterDown = await page.inputValue('#AthleteText');
    seen.downCount = await count(page);
    await page.locator('#AthleteText').press('Enter');
    seen.urlAfterEnter = page.url().slice(base.length);

    await page.goto(base + '/Registration.html', { waitUntil: 'load' });
    await page.locator('#GenderMale').click();
    await page.locator('#divisionTbl tr').nth(1).click();
    await page.locator('#teamTbl tr').first().click();
    await goTo(page, /EditAthlete\.html/, () => page.locator('input[value="Add New Athlete"]').click());
    seen.addAthlete = page.url().slice(base.length);
    seen.errors = page.lorvaneErrors;
    return seen;
});
