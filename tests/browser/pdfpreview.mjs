// Drives the PDF preview page in Debian's Chromium, headless (started by
// launch.mjs).
//
//   node pdfpreview.mjs BASE_URL PATH
//       loads PATH, reads the frame's address and the buttons, presses
//       "Print" (and records the round-status request it sends), then
//       presses "Print Direct" and records where the browser went.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

const [base, path] = process.argv.slice(2);

runScenario('pdfpreview', async (browser) => {
    const page = await openPage(browser);
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.goto(base + path, { waitUntil: 'load' });
    const seen = {};
    seen.frameSrc = await page.locator('#printFrame').getAttribute('src');
    seen.buttons = await page.locator('input[type=button]').evaluateAll((l) => l.map((b) => b.value));
    seen.pdfRequested = requests.some((u) => u.includes('/PdfHeatSheet.pdf?'));
    // Headless Chromium's print of its PDF viewer crashes the page now and
    // then; the page's own part is calling it, which the stand-in records.
    seen.printStubbed = await page.evaluate(() => {
        try {
            window.frames['printFrame'].print = () => { window.lorvanePrinted = true; };
            return true;
        } catch (e) {
            return String(e);
        }
    });
    const status = page.waitForResponse((r) => r.url().includes('/UpdateRoundStat.html'))
        .then((r) => ({ url: r.url(), status: r.status() }), () => null);
    await page.locator('input[value="Print"]').click();
    seen.statusRequest = await status;
    seen.printed = await page.evaluate(() => window.lorvanePrinted === true);
    if (seen.buttons.includes('Print Direct')) {
        const away = page.waitForRequest((r) => r.url().includes('printerlist.html'));
        away.catch(() => {});  // a failure is reported by the await below
        await page.locator('input[value="Print Direct"]').click();
        seen.printDirect = (await away).url();
    }
    seen.errors = page.lorvaneErrors;
    return seen;
}, { retryOnCrash: true });
