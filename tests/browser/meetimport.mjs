// Drives the start page's import form in Debian's Chromium, headless.
//
//   node meetimport.mjs BASE_URL COMPUTER PORT
//       fills "Computer:" and "Port:", presses "Import" and waits for the
//       events hub.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, computer, port] = process.argv.slice(2);

await runScenario('meetimport', async (browser) => {
    const page = await openPage(browser);
    await page.goto(base + '/BlankMeet.html', { waitUntil: 'load' });
    const form = page.locator('form[action="ImportLVCC.html"]');
    await form.locator('input[name=computer]').fill(computer);
    await form.locator('input[name=port]').fill(port);
    await goTo(page, /\/Events\.html$/, () => form.locator('input[value=Import]').click());
    await page.waitForLoadState('load');
    return { url: page.url(), text: await page.locator('body').innerText(), errors: page.lorvaneErrors };
});
