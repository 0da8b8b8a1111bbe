// Drives the event editor in Debian's Chromium, headless.
//
//   node editevent.mjs BASE_URL DASH_ID ROAD_ID
//       a new event's form: the boxes each type and scheme shows, a typed
//       value kept across scheme and type changes, and its save; the road
//       race's form with an awkward name; saving a twin of the dash and
//       agreeing to the merge; deleting the dash with both questions
//       accepted.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, dashId, roadId] = process.argv.slice(2);
const BOXES = ['tfDiv', 'hDiv', 'qfDiv', 'sfDiv', 'fDiv', 'ccDiv', 'rrDiv', 'DivRound0', 'DivRound2',
               'RelayRunnersTr', 'MeasureType', 'LaneType', 'roundType'];

async function shown(page) {
    const seen = {};
    for (const id of BOXES) seen[id] = await page.locator('#' + id).isVisible();
    return seen;
}

await runScenario('editevent', async (browser) => {
    const seen = {};
    const DELETE_QUESTION = 'Are you sure you want to delete this event?';
    const ENTRIES_QUESTION = 'There are 1 Athletes in this event.\nThis delete cannot be undone!\n' +
        'Are you sure you want to continue?';
    const TWIN_QUESTION = 'There is a duplicated event\n"Boy\'s 100 Meters" \nWould you like to combine these two events?';
    const page = await openPage(browser, {
        dialogs: [DELETE_QUESTION, ENTRIES_QUESTION, 'Event has been deleted.', TWIN_QUESTION] });

    // A new event: relay, three rounds.
    await page.goto(base + '/EditEvent.html?eventid=-1', { waitUntil: 'load' });
    seen.newForm = await shown(page);
    await page.selectOption('select[name=type]', '8');
    await page.selectOption('select[name=rounds]', '3');
    seen.relay3 = await shown(page);
    await page.fill('input[name=sfqual]', '7');
    await page.selectOption('select[name=sfto]', '2');
    await page.selectOption('select[name=rounds]', '4');
    seen.sfqualAfterScheme = await page.inputValue('input[name=sfqual]');
    seen.sftoAfterScheme = await page.inputValue('select[name=sfto]');
    await page.selectOption('select[name=type]', '1');
    seen.field = await shown(page);
    seen.fieldRounds = await page.inputValue('select[name=rounds]');
    seen.sfqualAfterType = await page.inputValue('input[name=sfqual]');
    seen.sfLabel = await page.locator('#sfDiv').innerText();
    await page.selectOption('select[name=type]', '16');
    await page.selectOption('select[name=rounds]', '7');
    seen.combined = await shown(page);
    seen.roundLabel = await page.locator('#roundLabel').innerText();
    await page.selectOption('select[name=type]', '128');
    seen.crossCountry = await shown(page);

    // Save a long jump of three rounds.
    await page.selectOption('select[name=type]', '1');
    await page.selectOption('select[name=rounds]', '3');
    await page.fill('input[name=name]', 'Long Jump');
    await page.fill('input[name=code]', 'LJ');
    await page.fill('input[name=fqual]', '12');
    await goTo(page, /\/SetupEvents\.html$/, () => page.click('input[value=Save]'));
    seen.afterSave = await page.locator('body').innerText();

    // The road race with an awkward name.
    await page.goto(base + '/EditEvent.html?eventid=' + roadId, { waitUntil: 'load' });
    seen.roadName = await page.inputValue('input[name=name]');
    seen.roadType = await page.inputValue('select[name=type]');
    seen.road = await shown(page);

    // A twin of the dash, merged into it.
    await page.goto(base + '/EditEvent.html?eventid=-1', { waitUntil: 'load' });
    await page.fill('input[name=name]', '100 meters');
    await page.fill('input[name=code]', '100');
    await page.selectOption('select[name=gender]', '2');
    await goTo(page, /\/SetupEvents\.html$/, () => page.click('input[value=Save]'));
    seen.afterMerge = await page.locator('body').innerText();

    // Delete the dash (it has one athlete entered).
    await page.goto(base + '/EditEvent.html?eventid=' + dashId, { waitUntil: 'load' });
    await goTo(page, /\/SetupEvents\.html$/, () => page.click('input[value=Delete]'));
    seen.afterDelete = await page.locator('body').innerText();

    seen.dialogs = page.lorvaneDialogs;
    seen.errors = page.lorvaneErrors;
    return seen;
});
