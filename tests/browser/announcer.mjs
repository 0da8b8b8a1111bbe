// Drives /Announcer.html in Debian's Chromium, headless.
//
//   node announcer.mjs BASE_URL DASH_ID ODD_ID SHOT_FILE
//       clicks the tree entry of DASH_ID twice, then the entry of ODD_ID;
//       closes the first tab; folds and unfolds the running events; keeps a
//       screenshot.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

async function tabs(page) {
    return page.evaluate(() => Array.from(document.querySelectorAll('#tabs > div')).map((d) => ({
        cls: d.className, text: d.innerText })));
}

async function run(browser, base, dashId, oddId, shot) {
    const page = await openPage(browser);
    const seen = {};
    await page.goto(base + '/Announcer.html', { waitUntil: 'load' });
    const entry = (id) => page.locator('span.tree[onclick^="view(' + id + ', 0,"]');

    await entry(dashId).click();
    await page.waitForFunction(() => document.querySelector('#view h2') !== null);
    seen.afterFirst = await tabs(page);
    seen.viewHeading = await page.locator('#view h2').innerText();

    // A second click selects the open tab again: it reloads the view.
    const reload = page.waitForResponse((r) => r.url().includes('AnnouncerEventView.html?eventid=' + dashId));
    await entry(dashId).click();
    await reload;
    seen.afterSecond = await tabs(page);

    await entry(oddId).click();
    await page.waitForFunction((id) => document.querySelector('#view h2') &&
        document.querySelector('#view h2').innerText.includes('Mile'), oddId);
    seen.afterOdd = await tabs(page);
    seen.oddHeading = await page.locator('#view h2').innerText();

    await page.screenshot({ path: shot, fullPage: true });

    const viewBefore = await page.locator('#view').innerHTML();
    await page.locator('#tabs > div').first().locator('span', { hasText: 'X' }).click();
    seen.afterClose = await tabs(page);
    seen.viewKept = (await page.locator('#view').innerHTML()) === viewBefore;

    const running = page.locator('#running');
    await page.locator('span.minus[onclick*="\'running\'"]').click();
    await running.waitFor({ state: 'hidden' });
    seen.foldedClass = await page.locator('span[onclick*="\'running\'"]').getAttribute('class');
    await page.locator('span.plus[onclick*="\'running\'"]').click();
    await running.waitFor({ state: 'visible' });
    seen.unfoldedClass = await page.locator('span[onclick*="\'running\'"]').getAttribute('class');

    seen.errors = page.lorvaneErrors;
    return seen;
}

const [base, dashId, oddId, shot] = process.argv.slice(2);
await runScenario('announcer', (browser) => run(browser, base, dashId, oddId, shot));
