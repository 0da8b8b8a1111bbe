// Drives the start page's site login in Debian's Chromium, headless.
//
//   node sitemeets.mjs BASE_URL USER PASSWORD MEET_NAME
//       fills "User Name:" and "Password:", presses "Login", waits for the
//       meet list, clicks the meet's link and waits for the events hub.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base, user, password, meetName] = process.argv.slice(2);

await runScenario('sitemeets', async (browser) => {
    const page = await openPage(browser);
    await page.goto(base + '/BlankMeet.html', { waitUntil: 'load' });
    const form = page.locator('form[action="MeetsList.html"]');
    await form.locator('input[name=username]').fill(user);
    await form.locator('input[name=pass]').fill(password);
    await goTo(page, /\/MeetsList\.html\?/, () => form.locator('input[value=Login]').click());
    const list = await page.locator('body').innerText();
    await goTo(page, /\/Events\.html$/, () => page.getByRole('link', { name: meetName, exact: true }).click());
    await page.waitForLoadState('load');
    return { list, url: page.url(), text: await page.locator('body').innerText(), errors: page.lorvaneErrors };
});
