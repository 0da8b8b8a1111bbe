// Types accented names into the editors in Debian's Chromium, headless, and
// reads them back on the pages that load names by script.
//
//   node accented_names.mjs BASE_URL
//
// The meet is tests/browser/test_accented_names_browser.py names_meet.
// Prints one JSON object with what each page showed; the Python test
// judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base] = process.argv.slice(2);
const DASH = 1, JUMP = 2, RELAY = 3, TEAM = 5, RELAY_TEAM = 20;

async function saveAthlete(page, id, first, last, shownFirst) {
    await page.goto(base + '/EditAthlete.html?id=' + id, { waitUntil: 'load' });
    await page.fill('input[name=fname]', first);
    // Leaving the box capitalises the name by script (AutoCap): wait for it.
    await page.focus('input[name=lname]');
    await page.waitForFunction((want) => document.querySelector('input[name=fname]').value === want, shownFirst);
    await page.fill('input[name=lname]', last);
    await goTo(page, /^[a-z]+:\/\/[^/]+\/(?!EditAthlete)/i,
               () => page.locator('input[type=submit][value=Save]').click());
}

runScenario('accented_names', async (browser) => {
    const seen = {};
    const page = await openPage(browser);

    // ---- typed into the editors --------------------------------------
    await saveAthlete(page, 10, 'jos\u00e9', 'N\u00fa\u00f1ez', 'Jos\u00e9');
    await saveAthlete(page, 11, 'Zo\u00eb', '\u00c5ngstr\u00f6m', 'Zo\u00eb');
    // Beyond the meet's character set: stored as '?', not as other bytes.
    await saveAthlete(page, 12, 'Anton\u00edn', 'Dvo\u0159\u00e1k', 'Anton\u00edn');

    await page.goto(base + '/EditTeam.html?id=' + TEAM, { waitUntil: 'load' });
    await page.fill('input[name=name]', '\u00c5ngstr\u00f6m Club');
    await page.fill('input[name=abb]', '\u00c5NG');
    await goTo(page, /^[a-z]+:\/\/[^/]+\/(?!EditTeam)/i, () => page.locator('input[value=Save]').click());

    // The relay editor lists the runners by name; Zoë runs first.
    await page.goto(base + '/EditRelayTeam.html?relayteamid=' + RELAY_TEAM + '&return=TeamRelays.html%3fteamid%3d' +
                    TEAM, { waitUntil: 'load' });
    seen.relayHeading = await page.locator('#heading').innerText();
    seen.relayOptions = await page.locator('#runner0 option').allInnerTexts();
    await page.selectOption('#runner0', '11');
    await page.selectOption('#runner1', '10');
    await goTo(page, /TeamRelays\.html\?teamid=/, () => page.locator('input[value=Save]').click());
    seen.teamRelays = await page.locator('body').innerText();

    // The division manager posts its names by script.
    await page.goto(base + '/DivisionMan.html', { waitUntil: 'load' });
    await page.fill('#name0', '\u00d1and\u00fa \ud83c\udfc3');
    await goTo(page, /SetupMeet\.html/, () => page.locator('input[value=Save]').click());

    // A mark typed into the grid for José: the grid posts it by script.
    const loaded = page.waitForResponse((r) => r.url().includes('newenterResultsData.json'));
    await page.goto(base + '/newenterresults.html?eventid=' + JUMP + '&roundid=0', { waitUntil: 'load' });
    await loaded;
    await page.click('#id10col0');
    for (const k of ['6', '1', '2']) await page.keyboard.press(k);
    const answered = page.waitForResponse((r) => r.url().includes('enterResultsSubmit.json'));
    await page.keyboard.press('Enter');
    seen.gridAnswer = await (await answered).text();
    await page.waitForFunction(() => document.getElementById('id10col0').textContent.includes('6.12'));
    seen.grid = await page.locator('body').innerText();

    // ---- read back where script loads the names -----------------------
    await page.goto(base + '/AthleteList.html?fg=3&fd=-1&ft=' + TEAM, { waitUntil: 'load' });
    seen.athleteList = await page.locator('body').innerText();
    await page.goto(base + '/AthleteListNew.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('athleteTbl').rows.length >= 3 &&
        document.getElementById('teamTbl').rows.length >= 3);
    seen.registration = await page.evaluate(() => document.getElementById('athleteTbl').innerText + '\n' +
        document.getElementById('teamTbl').innerText);

    await page.goto(base + '/Announcer.html', { waitUntil: 'load' });
    for (const [id, title] of [[DASH, '100 Meters'], [RELAY, '4x100']]) {
        await page.locator('span.tree[onclick^="view(' + id + ', 0,"]').click();
        await page.waitForFunction((t) => document.querySelector('#view h2') !== null &&
            document.querySelector('#view h2').innerText.includes(t), title);
        seen['announcer' + id] = await page.locator('#view').innerText();
    }

    await page.goto(base + '/AnnouncerOld.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('divList').innerText.includes('Running Events'));
    await page.locator('input[onclick="ViewEvent(' + DASH + ', 0)"]').click();
    await page.waitForFunction(() => document.querySelector('#divBody h2') !== null);
    seen.announcerOld = await page.locator('#divBody').innerText();
    await page.locator('input[value="Teams"]').click();
    await page.waitForFunction(() => document.getElementById('divList').innerHTML.includes('ViewTeam(5)'));
    seen.announcerOldTeams = await page.locator('#divList').innerText();

    // The browser scoreboard, showing the dash (the TCP board follows the
    // same choice).
    await page.goto(base + '/Scoreboard.html', { waitUntil: 'load' });
    const chosen = await page.request.get(base + '/ScoreBoardSend.html?command=eventresults&eventid=' + DASH +
                                          '&roundid=0');
    if (chosen.status() !== 200) throw new Error('ScoreBoardSend answered ' + chosen.status());
    await page.waitForFunction(() => document.getElementById('board').textContent.includes('Zo'),
                               null, { timeout: 20000 });
    seen.board = await page.evaluate(() => {
        const divs = Array.from(document.querySelectorAll('#board > div'));
        const texts = [];
        for (let i = 33; i < divs.length; i += 34) texts.push(divs[i].textContent);
        return texts;
    });

    seen.errors = page.lorvaneErrors;
    return seen;
});
