// Drives printing from the browser in Debian's Chromium, headless (started
// by launch.mjs).
//
//   node printing.mjs BASE_URL EVENT_ID PRINTER OTHER_PRINTER
//       the events page's "Heat Sheets" button of the event, the preview's
//       "Print Direct", the printer choice (PRINTER, 2 copies, "Print");
//       then "Set Printer as Default" with OTHER_PRINTER and a reload; then
//       the heat-sheet chooser of printed rounds: "Check All", "Print ...",
//       the printer choice (PRINTER) and "Print"; then the chooser again with
//       a printer that has gone since the choice was drawn, and the note
//       the choice shows.
//
// Prints one JSON object with what it saw; the Python test judges it and
// the print service's jobs.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, eventId, printer, other] = process.argv.slice(2);

runScenario('printing', async (browser) => {
    const page = await openPage(browser);
    const seen = {};
    await page.goto(base + '/events.html', { waitUntil: 'load' });
    const sheet = page.locator(`tr.buttonText[onclick*="PdfHeatSheet.pdf%3feventid=${eventId}%26roundid=0"]`);
    await goTo(page, /\/PdfPreview\.html\?/i, () => sheet.click());
    await goTo(page, /\/printerlist\.html\?/i, () => page.locator('input[value="Print Direct"]').click());
    const choiceUrl = page.url();
    seen.choiceTitle = await page.title();
    seen.printers = await page.locator('select[name=printer] option').evaluateAll((l) => l.map((o) => o.text));
    await page.selectOption('select[name=printer]', printer);
    await page.fill('input[name=copies]', '2');
    await goTo(page, /\/events\.html$/i, () => page.locator('input[value="Print"]').click());
    seen.afterPrint = new URL(page.url()).pathname;

    // The default printer is preselected from then on.
    await page.goto(choiceUrl, { waitUntil: 'load' });
    await page.selectOption('select[name=printer]', other);
    const saved = page.waitForResponse((r) => r.url().includes('setPrinterDef.html'));
    await page.locator('input[value="Set Printer as Default"]').click();
    seen.savedAnswer = await (await saved).text();
    await page.reload({ waitUntil: 'load' });
    seen.selectedAfterReload = await page.locator('select[name=printer]').inputValue();

    // The chooser: only rounds whose heat sheet was printed can be ticked.
    await page.goto(base + '/MultiReport.html?status=2&reporttype=3&action=PrinterList.html&url=MultiReport.html'
                    + '&round=-1', { waitUntil: 'load' });
    await page.locator('input[value="Check All"]').click();
    seen.ticked = await page.locator('input[type=checkbox]').evaluateAll(
        (l) => l.map((b) => ({ name: b.name, checked: b.checked, disabled: b.disabled })));
    await goTo(page, /\/PrinterList\.html$/i, () => page.locator('input[value="Print ..."]').click());
    await page.selectOption('select[name=printer]', printer);
    await goTo(page, /\/events\.html$/i, () => page.locator('input[value="Print"]').click());
    seen.afterChooser = new URL(page.url()).pathname;

    // A printer that went away after the choice was drawn: the job goes to
    // the meet's default printer (OTHER_PRINTER), and the choice says so.
    await page.goto(base + '/MultiReport.html?status=0&reporttype=3&action=PrinterList.html&url=MultiReport.html'
                    + '&round=-1', { waitUntil: 'load' });
    await page.locator(`input[name="event${eventId}round0"]`).check();
    await goTo(page, /\/PrinterList\.html$/i, () => page.locator('input[value="Print ..."]').click());
    await page.locator('select[name=printer]').evaluate((s) => s.add(new Option('Gone', 'Gone')));
    await page.selectOption('select[name=printer]', 'Gone');
    await page.locator('input[value="Print"]').click();
    seen.goneReport = await page.locator('#printReport p').first().textContent();
    seen.afterGone = new URL(page.url()).pathname;
    await goTo(page, /\/events\.html$/i, () => page.locator('#printReport a').click());
    seen.afterContinue = new URL(page.url()).pathname;
    seen.errors = page.lorvaneErrors;
    return seen;
});
