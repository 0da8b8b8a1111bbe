// Orders printed reports through the multi-report chooser in Debian's
// Chromium, headless (started by launch.mjs).
//
//   node reports.mjs BASE_URL PRINTER REPORTTYPE...
//       for each report type: the chooser of all rounds (or teams),
//       "Check All", "Print ...", the printer choice (PRINTER) and "Print",
//       which posts the report and goes back to the events page.
//
// Prints one JSON object with what it saw per report type; the Python test
// judges it and the print service's jobs.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, printer, ...types] = process.argv.slice(2);

runScenario('reports', async (browser) => {
    const page = await openPage(browser);
    const seen = { reports: [] };
    for (const type of types) {
        await page.goto(`${base}/MultiReport.html?status=0&reporttype=${type}&action=PrinterList.html`
                        + '&url=MultiReport.html&round=-1', { waitUntil: 'load' });
        await page.locator('input[value="Check All"]').click();
        const ticked = await page.locator('input[type=checkbox]:checked').count();
        await goTo(page, /\/PrinterList\.html$/i, () => page.locator('input[value="Print ..."]').click());
        await page.selectOption('select[name=printer]', printer);
        await goTo(page, /\/events\.html$/i, () => page.locator('input[value="Print"]').click());
        seen.reports.push({ type, ticked, landed: new URL(page.url()).pathname });
    }
    seen.errors = page.lorvaneErrors;
    return seen;
});
