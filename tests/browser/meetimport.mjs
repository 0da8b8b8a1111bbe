// Walks the README's trial path in Debian's Chromium, headless: the start
// page's import form, then the first heat sheet of the imported meet, seeded
// and printed.
//
//   node meetimport.mjs BASE_URL COMPUTER PORT [PRINTER]
//       fills "Computer:" and "Port:", presses "Import" and waits for the
//       events hub.  With PRINTER, then on the row of the 100 Meter Dash
//       heats: "Seeding", "Next", "Save"; "Heat Sheets", "Print Direct",
//       PRINTER and "Print", back on the events hub.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, computer, port, printer] = process.argv.slice(2);

await runScenario('meetimport', async (browser) => {
    const page = await openPage(browser);
    await page.goto(base + '/BlankMeet.html', { waitUntil: 'load' });
    const form = page.locator('form[action="ImportLVCC.html"]');
    await form.locator('input[name=computer]').fill(computer);
    await form.locator('input[name=port]').fill(port);
    await goTo(page, /\/Events\.html$/, () => form.locator('input[value=Import]').click());
    const seen = { url: page.url(), text: await page.locator('body').innerText() };
    if (printer) {
        // The row of the 100 m heats ("H") on the events hub.
        const heats = () => page.locator('table.eventsPage > tbody > tr')
            .filter({ has: page.locator('td.eventsPageTitle', { hasText: '100 Meter Dash' }) })
            .filter({ has: page.locator('td.eventsPageRoundType', { hasText: /^H$/ }) });
        const button = (label) => heats().locator('tr.buttonText', { hasText: label });
        await goTo(page, /\/SeedEvent\.html\?/, () => button('Seeding').click());
        seen.seedOrders = await page.locator('input[type=radio]:checked').evaluateAll(
            (l) => l.map((r) => r.nextSibling.textContent.trim()));
        await goTo(page, /\/AdjustSeeding\.html\?/, () => page.locator('input[value=Next]').click());
        await goTo(page, /\/events\.html$/i, () => page.locator('input[value=Save]').first().click());
        await goTo(page, /\/PdfPreview\.html\?/, () => button('Heat Sheets').click());
        await goTo(page, /\/printerlist\.html\?/i, () => page.locator('input[value="Print Direct"]').click());
        seen.printers = await page.locator('select[name=printer] option').evaluateAll((l) => l.map((o) => o.text));
        await page.selectOption('select[name=printer]', printer);
        await goTo(page, /\/events\.html$/i, () => page.locator('input[value=Print]').click());
        seen.afterPrint = new URL(page.url()).pathname;
    }
    seen.errors = page.lorvaneErrors;
    return seen;
});
