// Drives the seeding adjustment page in Debian's Chromium, headless, through
// playwright-core.
//
//   node seedtools.mjs adjust BASE_URL EVENT_ID
//       drags the box of heat 1 lane 1 onto the box of heat 2 lane 1, adds
//       an athlete into heat 2 lane 3 through the pop-up list, and saves
//
// Prints one JSON object with what it saw; the Python test judges it and the
// saved meet.
import { goTo, openPage, runScenario } from './launch.mjs';

async function centre(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function adjust(browser, base, eventId) {
    const page = await openPage(browser);
    const popupErrors = [];
    await page.goto(base + '/AdjustSeeding.html?eventid=' + eventId + '&roundid=0', { waitUntil: 'load' });
    const seen = {};
    seen.title = await page.title();
    seen.first = (await page.locator('#Lane1h1 .name').innerText()).trim();
    seen.boxes = await page.locator('div.seedBox:visible').count();
    seen.beyondLanes = await page.locator('#Lane2h10').isVisible();
    seen.beyondText = (await page.locator('#Lane2h10 .name').innerText()).trim();

    // Drag heat 1 lane 1 onto heat 2 lane 1: the two swap.
    const from = await centre(page, '#Lane1h1');
    const to = await centre(page, '#Lane2h1');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
    await page.mouse.move(to.x, to.y, { steps: 5 });
    await page.mouse.up();
    seen.afterDragFrom = (await page.locator('#Lane1h1 .name').innerText()).trim();
    seen.afterDragTo = (await page.locator('#Lane2h1 .name').innerText()).trim();
    const back = await centre(page, '#Lane1h1');
    seen.boxBack = Math.abs(back.x - from.x) < 2 && Math.abs(back.y - from.y) < 2;

    // Double-click the empty heat 2 lane 3 and pick "Lee, Ann" in the pop-up.
    const popupPromise = page.waitForEvent('popup');
    await page.locator('#Lane2h3').dblclick();
    const popup = await popupPromise;
    popup.on('pageerror', (e) => popupErrors.push(String(e)));
    popup.on('console', (m) => { if (m.type() === 'error') popupErrors.push(m.text()); });
    await popup.waitForLoadState('load');
    seen.popupTitle = await popup.title();
    const frame = popup.frame({ name: 'listFrame' });
    await frame.waitForFunction(() => typeof selName === 'function' && typeof iCount === 'number');
    seen.listed = await frame.evaluate(() => aNames.slice());
    await popup.locator('#name').type('lee');
    // Enter hands the choice to the opener and closes the pop-up.
    await popup.locator('#name').press('Enter', { noWaitAfter: true }).catch(() => {});
    await page.waitForFunction(() => {
        const s = document.querySelector('#Lane2h3 .name');
        return s && s.textContent != '';
    });
    seen.added = (await page.locator('#Lane2h3 .name').innerText()).trim();
    seen.addedAbbr = (await page.locator('#Lane2h3 .abbr').innerText()).trim();

    await goTo(page, /events\.html/i, () => page.locator('#submit1').click());
    seen.errors = page.lorvaneErrors.concat(popupErrors);
    seen.dialogs = page.lorvaneDialogs;
    return seen;
}

const [what, base, eventId] = process.argv.slice(2);
if (what !== 'adjust') {
    process.stderr.write('usage: node seedtools.mjs adjust BASE_URL EVENT_ID\n');
    process.exit(2);
}
runScenario('seedtools-adjust', (browser) => adjust(browser, base, eventId));
