// A long jump's field card typed into the classic entry page, in Debian's
// Chromium, headless, against a running program with the results meet of
// tests/http/resultsmeet.py open (event 2 a boys' long jump of three
// attempts: Ed O'Neil, athlete 24, and Fin Fox, 25).
//
//   node classic_signs.mjs BASE_URL
//
// 1. A card with signs: Ed 6.00, X, 6.05; Fin 6.50, -, x.  The signs show
//    as FOUL and PASS, Calc Best takes the best distances, Save stores it.
// 2. A text the program cannot read ("zz") is named on the page when Save
//    is pressed, and nothing is sent.
//
// Exits 0 when every step saw what it should; prints what it saw as one
// JSON line.  Any dialog but the one step 2 expects fails it.
import { HANG_MS, goTo, openPage, runScenario } from './launch.mjs';

const [base] = process.argv.slice(2);
const LJ = 2;
const ED = 24, FIN = 25;
const REFUSAL = 'Unreadable mark "zz" in attempt 1 of Ed O\'Neil.\nNothing was saved.';

function check(bOk, sWhat, seen) {
    if (!bOk) throw new Error(sWhat + (seen === undefined ? '' : ': ' + JSON.stringify(seen)));
}

async function openEntry(browser, options) {
    const page = await openPage(browser, options);
    await page.goto(base + '/EnterResults.html?eventid=' + LJ + '&roundid=0', { waitUntil: 'load' });
    return page;
}

async function formOf(page, athleteId) {
    const i = await page.evaluate((id) => aMem.findIndex((o) => o.iAthleteId == id), athleteId);
    check(i >= 0, 'athlete ' + athleteId + ' on the page');
    return 'form[name="athlete' + i + '"] ';
}

// Types the texts into the attempt boxes as an official does, each box left
// with Tab.
async function typeCard(page, form, texts) {
    for (let f = 0; f < texts.length; f++) {
        await page.click(form + 'input[name="field' + f + '"]');
        await page.keyboard.type(texts[f]);
        await page.keyboard.press('Tab');
    }
}

async function boxValues(page, form, names) {
    return page.evaluate(([sForm, aNames]) => aNames.map((n) => document.querySelector(sForm + 'input[name="' + n + '"]').value),
                         [form, names]);
}

async function waitForBoxes(page, form, names, wanted) {
    await page.waitForFunction(([sForm, aNames, aWanted]) =>
        aNames.every((n, k) => document.querySelector(sForm + 'input[name="' + n + '"]').value == aWanted[k]),
        [form, names, wanted]).catch(() => {});
    return boxValues(page, form, names);
}

async function cardWithSigns(browser, seen) {
    const page = await openEntry(browser);
    const ed = await formOf(page, ED);
    const fin = await formOf(page, FIN);
    await typeCard(page, ed, ['6.00', 'X', '6.05']);
    await typeCard(page, fin, ['6.50', '-', 'x']);
    const trials = ['field0', 'field1', 'field2'];
    seen.edShown = await waitForBoxes(page, ed, trials, ['6.00', 'FOUL', '6.05']);
    check(seen.edShown.join() == '6.00,FOUL,6.05', 'X shows as a foul', seen.edShown);
    seen.finShown = await waitForBoxes(page, fin, trials, ['6.50', 'PASS', 'FOUL']);
    check(seen.finShown.join() == '6.50,PASS,FOUL', '"-" shows as a pass, x as a foul', seen.finShown);

    await page.click('input[name="calc"]');
    seen.edBest = (await waitForBoxes(page, ed, ['finalMark'], ['6.05']))[0];
    seen.finBest = (await waitForBoxes(page, fin, ['finalMark'], ['6.50']))[0];
    check(seen.edBest == '6.05' && seen.finBest == '6.50', 'Calc Best takes the best distances', seen);

    await goTo(page, /events\.html$/, () => page.click('input[name="save"]'));
    seen.saved = page.url();
    check(page.lorvaneErrors.length == 0, 'no script errors or dialogs', page.lorvaneErrors);
    await page.close();
}

async function unreadableRefused(browser, seen) {
    const page = await openEntry(browser, { dialogs: [REFUSAL] });
    const posts = [];
    page.on('request', (r) => { if (/\/enterresults\.html$/i.test(r.url()) && r.method() == 'POST') posts.push(r.url()); });
    const ed = await formOf(page, ED);
    await page.fill(ed + 'input[name="field0"]', '');
    await typeCard(page, ed, ['zz']);
    seen.unreadableShown = (await waitForBoxes(page, ed, ['field0'], ['(Invalid)']))[0];
    check(seen.unreadableShown == '(Invalid)', 'the box shows it cannot be read', seen.unreadableShown);
    await page.click('input[name="save"]');
    const end = Date.now() + HANG_MS;
    while (page.lorvaneDialogs.length == 0 && Date.now() < end) await page.waitForTimeout(50);
    seen.refusal = page.lorvaneDialogs;
    check(seen.refusal.length == 1 && seen.refusal[0] == REFUSAL, 'Save names the unreadable mark', seen.refusal);
    check(posts.length == 0, 'nothing was sent', posts);
    check(/EnterResults\.html/.test(page.url()), 'the page stays', page.url());
    check(page.lorvaneErrors.length == 0, 'no script errors', page.lorvaneErrors);
    await page.close();
}

await runScenario('classic_signs', async (browser) => {
    const seen = {};
    await cardWithSigns(browser, seen);
    await unreadableRefused(browser, seen);
    return seen;
});
