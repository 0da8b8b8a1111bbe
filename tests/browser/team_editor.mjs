// Drives the team editor and the relay team editor in Debian's Chromium,
// headless.
//
//   node team_editor.mjs BASE_URL TEAM_ID RELAY_A_ID
//
// The meet (tests/http/test_team_editor.py team_meet) has the team "Alpha
// High" (TEAM_ID, abbreviation ALP) whose relay team A runs Zed Adams then
// Bo Cole, and a relay team B.  Adds a team from the athlete list, saves a
// twin of Alpha High and agrees to combine them, swaps the first two legs
// of relay team A and saves, and deletes relay team B.  Prints one JSON
// object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, teamId, relayId] = process.argv.slice(2);
const TWIN_QUESTION = 'There is a duplicated team\n"alpha high" (alp)\nWould you like to combine these two teams?';
const DELETE_QUESTION = 'Are you sure you want to delete this team?';

async function teamNames(page) {
    return page.locator('#TeamsList tr td:first-child').allInnerTexts();
}

async function addTeam(page, name, abbreviation) {
    await page.goto(base + '/athletelist.html', { waitUntil: 'load' });
    await goTo(page, /EditTeam\.html/, () => page.locator('input[value="Add New Team"]').click());
    await page.fill('input[name=name]', name);
    await page.fill('input[name=abb]', abbreviation);
    await goTo(page, /AthleteList\.html\?/, () => page.locator('input[value=Save]').click());
    await page.waitForLoadState('load');
}

await runScenario('team_editor', async (browser) => {
    const seen = {};
    const page = await openPage(browser, { dialogs: [TWIN_QUESTION, DELETE_QUESTION] });

    // A new team from the athlete list.
    await addTeam(page, 'Gamma & Sons', 'G&S');
    seen.afterAdd = page.url().slice(base.length);
    seen.teamsAfterAdd = (await teamNames(page)).map((s) => s.trim());

    // A twin of Alpha High, combined into it.
    await addTeam(page, 'alpha high', 'alp');
    seen.afterTwin = page.url().slice(base.length);
    seen.teamsAfterTwin = (await teamNames(page)).map((s) => s.trim());

    // The first two legs of relay A swapped, then saved.
    await page.goto(base + '/EditRelayTeam.html?relayteamid=' + relayId + '&return=TeamRelays.html%3fteamid%3d' +
                    teamId, { waitUntil: 'load' });
    seen.legsBefore = [await page.inputValue('#runner0'), await page.inputValue('#runner1')];
    await goTo(page, /EditRelayTeam\.html$/, () => page.locator('input[value="\u2193"]').first().click());
    await page.waitForLoadState('load');
    seen.legsAfterMove = [await page.inputValue('#runner0'), await page.inputValue('#runner1')];
    await goTo(page, /TeamRelays\.html\?teamid=/, () => page.locator('input[value=Save]').click());
    await page.waitForLoadState('load');
    seen.relaysAfterSave = await page.locator('body').innerText();

    // Relay team B deleted from the team's relays page.
    seen.deleteButtons = await page.locator('input[value=Delete]').count();
    // Through /DeleteRelayTeam.html, which sends the browser back.
    await goTo(page, /TeamRelays\.html\?teamid=/, () => page.locator('input[value=Delete]').nth(1).click());
    await page.waitForLoadState('load');
    seen.deleteButtonsAfter = await page.locator('input[value=Delete]').count();
    seen.dialogs = page.lorvaneDialogs;
    seen.errors = page.lorvaneErrors;
    return seen;
});
