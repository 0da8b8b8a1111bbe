// Registers an athlete through the athlete list and the athlete editor in
// Debian's Chromium, headless, and checks each step.
//
//   node register_athlete.mjs BASE_URL DASH LJ GDASH RELAY
//
// The meet (tests/http/test_register_browser.py) has a boys' 100 m (DASH),
// a boys' long jump (LJ), a girls' 100 m (GDASH), a boys' 4x100 relay
// (RELAY), two teams and the athletes Zed Adams and Ann Brown.  Prints one
// JSON line with what it saw; exits 1 on the first failed check, on any
// script error or dialog, keeping a screenshot (launch.mjs).
import { goTo, openPage, runScenario } from './launch.mjs';

function expect(condition, what) {
    if (!condition) throw new Error('check failed: ' + what);
}

// The visible text with its non-breaking spaces as blanks, trimmed.
async function textOf(locator) {
    return (await locator.innerText()).replace(/\u00a0/g, ' ').trim();
}

async function athleteNames(page) {
    return page.locator('#AthletesList tr td:nth-child(2)').allInnerTexts();
}

async function selectedRow(page) {
    return page.evaluate(() => {
        const rows = document.getElementById('AthletesList').rows;
        for (let i = 0; i < rows.length; i++)
            if (rows[i].style.backgroundColor === 'rgb(204, 204, 204)') return i;
        return -1;
    });
}

async function register(page, base, ids, seen) {
    // 1. The list: "Select a Team" first; "All Teams" lists everyone by last name.
    await page.goto(base + '/athletelist.html', { waitUntil: 'load' });
    seen.firstPane = await textOf(page.locator('#AthleteContainerDiv'));
    expect(seen.firstPane === 'Select a Team', 'the first visit reads Select a Team');
    await page.locator('#TeamsList tr').first().click();
    seen.allTeams = await athleteNames(page);
    expect(JSON.stringify(seen.allTeams) === JSON.stringify(['Adams, Zed', 'Brown, Ann']), 'All Teams lists everyone');
    await goTo(page, /EditAthlete\.html/, () => page.locator('input[value="Add New Athlete"]').click());
    seen.editorUrl = page.url().slice(base.length);

    // 2. Names capitalised on leaving the box; Male shows the boys' lines; the relay has no tick; a bad bib.
    await page.fill('#fname', 'john');
    await page.fill('#lname', 'smith');
    await page.locator('#female').focus();
    await page.waitForFunction(() => document.getElementById('fname').value === 'John' &&
                               document.getElementById('lname').value === 'Smith');
    await page.check('#male');
    seen.boysDash = await page.locator('#event' + ids.dash).isVisible();
    seen.boysJump = await page.locator('#event' + ids.lj).isVisible();
    seen.girlsDash = await page.locator('#event' + ids.gdash).isVisible();
    seen.relayLine = await page.locator('#event' + ids.relay).isVisible();
    seen.relayCheckboxes = await page.locator('#check' + ids.relay).count();
    expect(seen.boysDash && seen.boysJump && !seen.girlsDash && seen.relayLine, 'Male shows only the boys\' lines');
    expect(seen.relayCheckboxes === 0, 'the relay line has no checkbox');
    // The answers for "1" and "12" are held back so they come in after the
    // answer for "12a": the status must still be the one for what is typed.
    const late = [];
    await page.route(/VerifyBib\.html/, async (route) => {
        const bib = new URL(route.request().url()).searchParams.get('bib');
        if (bib === '12a') return route.continue();
        const held = new Promise((done) => setTimeout(done, 700)).then(() => route.continue());
        late.push(held);
        return held;
    });
    await page.locator('#bib').pressSequentially('12a');
    await page.waitForFunction(() => /red/i.test(document.getElementById('bibStatusDiv').innerHTML));
    while (late.length < 2) await page.waitForTimeout(50);
    await Promise.all(late);
    await page.waitForTimeout(300);
    await page.unroute(/VerifyBib\.html/);
    seen.bibStatus = await textOf(page.locator('#bibStatusDiv'));

    // 3. Entries with seed marks: the time is rewritten, the distance keeps its unit.
    await page.check('#check' + ids.dash);
    await page.fill('#seed' + ids.dash, '1052');
    await page.locator('#bib').focus();
    await page.waitForFunction((id) => document.getElementById('seed' + id).value === '10.52', ids.dash);
    await page.check('#check' + ids.lj);
    await page.fill('#seed' + ids.lj, '6.50m');
    await page.locator('#bib').focus();
    await page.waitForTimeout(300);
    seen.jumpSeed = await page.inputValue('#seed' + ids.lj);
    seen.jumpFlag = await page.getAttribute('#seed' + ids.lj, 'title');
    expect(seen.jumpSeed === '6.50m' && !seen.jumpFlag, 'the distance stays as typed and valid');
    await goTo(page, /AthleteList\.html/, () => page.click('input[name="submit"]'));

    // 4. Back on the list with the new athlete selected.
    seen.listUrl = page.url().slice(base.length);
    const found = /^\/AthleteList\.html\?fg=3&fd=-1&ft=-1&fa=(\d+)$/.exec(seen.listUrl);
    expect(found, 'the save returns to the list with the athlete: ' + seen.listUrl);
    seen.athleteId = Number(found[1]);
    seen.lookup = await page.inputValue('#AthleteText');
    seen.selected = await selectedRow(page);
    seen.names = await athleteNames(page);
    seen.count = await textOf(page.locator('#CountDiv'));
    expect(seen.lookup === 'Smith, John', 'the lookup box names the athlete');
    expect(seen.names[seen.selected] === 'Smith, John', 'the athlete is selected');
    expect(seen.count === '3 / 3', 'the count reads the selected row of the rows');
    await page.fill('#AthleteText', '');
    await page.locator('#AthleteText').pressSequentially('b');
    seen.afterB = seen.names[await selectedRow(page)];
    await page.fill('#AthleteText', '');
    await page.locator('#AthleteText').pressSequentially('smi');
    seen.afterSmi = seen.names[await selectedRow(page)];
    expect(seen.afterB === 'Brown, Ann' && seen.afterSmi === 'Smith, John', 'typing selects by last name');
    await page.locator('#AthleteText').press('ArrowUp');
    seen.afterUp = await page.inputValue('#AthleteText');
    expect(seen.afterUp === 'Brown, Ann', 'Up selects the row above and names it');

    // 5. The stored seeds, and the editor showing both entries ticked.
    const seed = async (eventId) => (await page.request.get(base + '/GetAthleteSeed.html?athleteid=' +
        seen.athleteId + '&eventid=' + eventId + '&roundid=0')).text();
    seen.dashSeed = await seed(ids.dash);
    seen.ljSeed = await seed(ids.lj);
    expect(seen.dashSeed === '10.52' && seen.ljSeed === '6.50', 'the seeds are stored');
    await page.goto(base + '/EditAthlete.html?Id=' + seen.athleteId + '&fg=3&fd=-1&ft=-1', { waitUntil: 'load' });
    seen.dashTicked = await page.isChecked('#check' + ids.dash);
    seen.ljTicked = await page.isChecked('#check' + ids.lj);
    seen.ljBox = await page.inputValue('#seed' + ids.lj);
    expect(seen.dashTicked && seen.ljTicked, 'the editor shows both entries ticked');

    // 6. A surname typed longer than the meet file holds: the box takes
    // what the file holds and no more.
    await page.fill('#lname', '');
    await page.locator('#lname').pressSequentially('Wolfeschlegelsteinhausenbergerdorff-Featherstonehaugh');
    seen.longLast = await page.inputValue('#lname');
    expect(seen.longLast === 'Wolfeschlegelsteinhausenbergerd', 'the surname box takes 31 characters');
}

const [base, dash, lj, gdash, relay] = process.argv.slice(2);
const ids = { dash: Number(dash), lj: Number(lj), gdash: Number(gdash), relay: Number(relay) };

runScenario('register_athlete', async (browser) => {
    const page = await openPage(browser);
    const seen = {};
    try {
        await register(page, base, ids, seen);
    } finally {
        process.stderr.write(JSON.stringify(seen) + '\n');
    }
    seen.errors = page.lorvaneErrors;
    expect(seen.errors.length === 0, 'no script errors or dialogs: ' + seen.errors.join('; '));
    return seen;
});
