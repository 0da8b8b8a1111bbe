// Drives the scoring editor and the division manager in Debian's Chromium,
// headless.
//
//   node setup_tables.mjs BASE_URL
//       the scoring editor: the rows shown on opening, a 0 that ends each
//       table, a value that shows the next row empty, a middle value that
//       leaves the next row alone, and the save; the division manager: a
//       line added and deleted at once, two lines combined into the first,
//       and the save.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base] = process.argv.slice(2);

async function visibleRows(page, prefix) {
    return page.evaluate((p) => {
        const shown = [];
        for (let i = 0; i < 150; i++)
            if (document.getElementById(p + i).style.display != 'none') shown.push(i);
        return shown;
    }, prefix);
}

async function type(page, name, value) {
    await page.fill('input[name=' + name + ']', value);
    await page.locator('input[name=' + name + ']').dispatchEvent('change');
}

await runScenario('setup_tables', async (browser) => {
    const seen = {};
    const page = await openPage(browser);

    await page.goto(base + '/EditScoring.html', { waitUntil: 'load' });
    seen.openRows = await visibleRows(page, 'line');
    seen.openRelayRows = await visibleRows(page, 'relayLine');
    await type(page, 'place3', '0');
    seen.afterZero = await visibleRows(page, 'line');
    seen.relayAfterZero = await visibleRows(page, 'relayLine');
    await type(page, 'place3', '7');
    seen.afterSeven = await visibleRows(page, 'line');
    seen.newRowValue = await page.inputValue('input[name=place4]');
    seen.focused = await page.evaluate(() => document.activeElement.name);
    await type(page, 'place1', '9');
    seen.keptRowValue = await page.inputValue('input[name=place2]');
    await type(page, 'relayPlace1', '0');
    seen.relayAfterZero2 = await visibleRows(page, 'relayLine');
    seen.rowsAfterRelayZero = await visibleRows(page, 'line');
    await type(page, 'relayPlace1', '5');
    seen.relayAfterFive = await visibleRows(page, 'relayLine');
    seen.newRelayValue = await page.inputValue('input[name=relayPlace2]');
    await goTo(page, /\/SetupMeet\.html$/, () => page.click('input[value=Save]'));
    await page.goto(base + '/EditScoring.html', { waitUntil: 'load' });
    seen.savedRows = await visibleRows(page, 'line');
    seen.savedPlaces = [];
    for (let i = 0; i < 5; i++) seen.savedPlaces.push(await page.inputValue('input[name=place' + i + ']'));

    await page.goto(base + '/DivisionMan.html', { waitUntil: 'load' });
    seen.names = [];
    for (let i = 0; i < 3; i++) seen.names.push(await page.inputValue('#name' + i));
    await page.click('input[value="Add New Division"]');
    await page.check('#ch3');
    seen.deleteEnabled = await page.isEnabled('#delBtn');
    seen.combineEnabledWithOne = await page.isEnabled('#combineBtn');
    await page.click('#delBtn');
    seen.newLineShown = await page.isVisible('#name3');
    await page.check('#ch0');
    await page.check('#ch2');
    seen.combineEnabled = await page.isEnabled('#combineBtn');
    await page.click('#combineBtn');
    seen.combinedShown = [await page.isVisible('#name0'), await page.isVisible('#name1'), await page.isVisible('#name2')];
    await goTo(page, /\/SetupMeet\.html$/, () => page.click('input[value=Save]'));

    seen.dialogs = page.lorvaneDialogs;
    seen.errors = page.lorvaneErrors;
    return seen;
});
