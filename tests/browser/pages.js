// Drives Debian's Chromium, headless, through playwright-core (started by
// launch.mjs).
//
//   node pages.js relay BASE_URL           the relay-registration page: loads
//                                          without script errors; dragging an
//                                          athlete into a slot fills it
//   node pages.js screenshot BASE_URL PATH FILE
//                                          a screenshot of a page, and its
//                                          script errors
//
// Prints one JSON object with what it saw; the Python tests judge it.
'use strict';

async function withPage(fn) {
    const { HANG_MS, launchBrowser } = await import('./launch.mjs');
    const browser = await launchBrowser();
    try {
        const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
        page.setDefaultTimeout(HANG_MS);
        const errors = [];
        page.on('pageerror', (e) => errors.push(String(e)));
        page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
        page.on('dialog', (d) => d.accept());
        return await fn(page, errors);
    } finally {
        await browser.close();
    }
}

async function centre(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function relay(base) {
    return withPage(async (page, errors) => {
        await page.goto(base + '/RelayRegistration.html', { waitUntil: 'load' });
        const seen = {};
        seen.athletes = await page.locator('#athletes .athletebox').count();
        seen.visibleAthletes = await page.locator('#athletes .athletebox:visible').count();
        seen.slots = await page.locator('#event1 td.athlete').count();
        // Drag Anna (200) into the second slot of the women's team.
        const from = await centre(page, '#athlete200');
        const slot = page.locator('#event1 td.athlete').nth(1);
        const to = await centre(page, '#event1 td.athlete >> nth=1');
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 });
        await page.mouse.move(to.x, to.y, { steps: 5 });
        await page.mouse.up();
        seen.slotText = (await slot.innerText()).trim();
        seen.slotAthlete = await slot.getAttribute('athleteid');
        const back = await page.locator('#athlete200').boundingBox();
        seen.boxBack = Math.abs(back.x + back.width / 2 - from.x) < 2 && Math.abs(back.y + back.height / 2 - from.y) < 2;
        // A drop outside every slot leaves the slots as they were.
        const other = await centre(page, '#athlete201');
        await page.mouse.move(other.x, other.y);
        await page.mouse.down();
        await page.mouse.move(other.x + 5, other.y + 400, { steps: 5 });
        await page.mouse.up();
        seen.filled = await page.locator('#event1 td.athlete[athleteid]').count();
        // Adding and deleting a team.
        await page.locator('#event1 a', { hasText: 'Add Team' }).click();
        seen.teamsAfterAdd = await page.locator('#event1 select').count();
        await page.locator('#event1 a', { hasText: 'Delete' }).last().click();
        seen.teamsAfterDelete = await page.locator('#event1 select').count();
        seen.errors = errors;
        return seen;
    });
}

async function screenshot(base, path, file) {
    return withPage(async (page, errors) => {
        await page.goto(base + path, { waitUntil: 'load' });
        await page.screenshot({ path: file, fullPage: true });
        const seen = { errors: errors, buttons: await page.locator('tr.buttonText').count() };
        // A handle, not a locator: hovering changes the class the locator selects by.
        const hoverTarget = await page.$('tr.buttonText');
        if (hoverTarget != null) {
            await hoverTarget.hover();
            seen.hoverClass = await hoverTarget.getAttribute('class');
        }
        return seen;
    });
}

async function main() {
    const [what, base, ...rest] = process.argv.slice(2);
    let seen;
    if (what === 'relay') seen = await relay(base);
    else if (what === 'screenshot') seen = await screenshot(base, rest[0], rest[1]);
    else throw new Error('usage: node pages.js relay|screenshot BASE_URL ...');
    process.stdout.write(JSON.stringify(seen) + '\n');
}

main().catch((e) => {
    process.stderr.write(String(e && e.stack || e) + '\n');
    process.exit(1);
});
