// Registers cross-country runners with bibs on the athlete editor and
// types their race on its entry page, in Debian's Chromium, headless.
//
//   node race_bibs.mjs BASE_URL EVENT_ID RUNNERS TAKEN NEW_BIB
//       RUNNERS: a JSON list of {first, last, team, bib}: each is
//       registered through "Add New Athlete" (names, Male, the team, the
//       race ticked, the bib typed key by key) and saved; TAKEN: one more
//       such runner whose bib another athlete wears, whose save must be
//       refused.  Then the runners' bibs are typed on /ccEnterResults.html
//       in the order given, as an official does (the Bib box, then Enter),
//       and each line and the team scores under the lines are read; then
//       the race's results page.  Last, the last runner's bib becomes
//       NEW_BIB on the older edit form, and his line is read on the entry
//       page, then typed again with NEW_BIB and read.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

function expect(condition, what) {
    if (!condition) throw new Error('check failed: ' + what);
}

// The rows of the team-score tables under root: each row's cell texts.
function teamRows(root) {
    return Array.from(root.querySelectorAll('table.teamScores tr'))
        .map((tr) => Array.from(tr.children).map((td) => td.innerText.trim()));
}

// Opens the editor for a new athlete from the athlete list and fills the
// form; returns the bib check's answer for the whole bib.
async function fillNewAthlete(page, base, eventId, runner) {
    await page.goto(base + '/athletelist.html', { waitUntil: 'load' });
    await page.locator('#TeamsList tr').first().click();
    await goTo(page, /EditAthlete\.html/, () => page.locator('input[value="Add New Athlete"]').click());
    await page.fill('#fname', runner.first);
    await page.fill('#lname', runner.last);
    await page.check('#male');
    await page.selectOption('select[name="team"]', { label: runner.team });
    await page.check('#check' + eventId);
    await page.locator('#bib').pressSequentially(runner.bib);
    await page.waitForFunction((bib) => document.getElementById('bibStatusDiv').innerText.includes('#' + bib + ' '),
                               runner.bib);
    return (await page.locator('#bibStatusDiv').innerText()).replace(/\u00a0/g, ' ').trim();
}

// Place, name, team and score of the first n lines of the entry page.
async function readLines(page, n) {
    return page.evaluate((count) => {
        const cell = (what, i) => document.getElementById(what + i).innerText.trim();
        const out = [];
        for (let i = 0; i < count; ++i) out.push([cell('Place', i), cell('Name', i), cell('Team', i), cell('Score', i)]);
        return out;
    }, n);
}

async function run(browser, base, eventId, runners, taken, newBib) {
    const page = await openPage(browser);
    const seen = { errors: page.lorvaneErrors, bibStatus: [] };
    try {
        await registerAndType(page, base, eventId, runners, taken, newBib, seen);
    } finally {
        process.stderr.write(JSON.stringify(seen) + '\n');
    }
    expect(seen.errors.length === 0, 'no script errors or dialogs: ' + seen.errors.join('; '));
    return seen;
}

async function registerAndType(page, base, eventId, runners, taken, newBib, seen) {
    const ids = [];
    for (const runner of runners) {
        seen.bibStatus.push(await fillNewAthlete(page, base, eventId, runner));
        await goTo(page, /AthleteList\.html/, () => page.click('input[name="submit"]'));
        ids.push(/fa=(\d+)/.exec(page.url())[1]);
    }
    // A bib another athlete wears: the check names the wearer, and the
    // save, made all the same, is refused.
    seen.takenStatus = await fillNewAthlete(page, base, eventId, taken);
    await goTo(page, /EditAthlete\.html|AthleteList\.html/, () => page.click('input[name="submit"]'));
    seen.takenSave = await page.evaluate(() => (document.querySelector('p.error') || document.body).innerText.trim());

    await page.goto(base + '/ccEnterResults.html?eventid=' + eventId, { waitUntil: 'load' });
    await page.waitForFunction(() => document.activeElement && document.activeElement.id == 'Bib0');
    for (let i = 0; i < runners.length; ++i) {
        await page.keyboard.type(runners[i].bib);
        await page.keyboard.press('Enter');
        await page.waitForFunction((n) => {
            const name = document.getElementById('Name' + n);
            return name && name.innerText != '';
        }, i);
        await page.waitForFunction((n) => document.activeElement && document.activeElement.id == 'Bib' + n, i + 1);
    }
    seen.lines = await readLines(page, runners.length);
    // The team scores once every team has its scoring runners.
    const teams = [...new Set(runners.map((r) => r.team))];
    await page.waitForFunction((names) => {
        const text = document.getElementById('teamScores').innerText;
        return names.every((name) => text.includes(name));
    }, teams);
    seen.lines = await readLines(page, runners.length);
    seen.table = await page.evaluate((fn) => eval(fn)(document.getElementById('teamScores')),
                                     '(' + teamRows.toString() + ')');

    await page.goto(base + '/Results.html?eventid=' + eventId + '&roundid=0', { waitUntil: 'load' });
    await page.waitForFunction(() => {
        const doc = document.getElementById('printFrame').contentDocument;
        return doc && doc.querySelector('table.teamScores');
    });
    seen.results = await page.evaluate((fn) => {
        const doc = document.getElementById('printFrame').contentDocument;
        return { teams: eval(fn)(doc), text: doc.body.innerText };
    }, '(' + teamRows.toString() + ')');

    // The older form: the last runner's bib changed.  His line names
    // nobody now, and names him again once his new bib is typed there.
    const last = runners.length - 1;
    await page.goto(base + '/OldEditAthlete.html?id=' + ids[last], { waitUntil: 'load' });
    await page.fill('#bib', newBib);
    // Leaving the box shows the check's answer above the buttons; Save
    // asks again before the form goes.
    await page.locator('#bib').press('Tab');
    await page.waitForFunction(() => document.getElementById('BibDiv').innerText != '');
    seen.oldFormStatus = await page.locator('#BibDiv').innerText();
    await goTo(page, /AthleteList\.html/, () => page.click('input[name="submit"]'));
    await page.goto(base + '/ccEnterResults.html?eventid=' + eventId, { waitUntil: 'load' });
    await page.waitForFunction((n) => document.getElementById('Name' + n) !== null, last);
    seen.oldBibLine = (await readLines(page, runners.length))[last];
    await page.locator('#Bib' + last).click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type(newBib);
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => document.getElementById('Place' + n).innerText != '', last);
    seen.newBibLine = (await readLines(page, runners.length))[last];
}

const [base, eventId, runners, taken, newBib] = process.argv.slice(2);
runScenario('race_bibs', (browser) => run(browser, base, eventId, JSON.parse(runners), JSON.parse(taken), newBib));
