// Drives the PDF preview page in Debian's Chromium, headless.
//
//   node pdfpreview.js BASE_URL PATH
//       loads PATH, reads the frame's address and the buttons, presses
//       "Print" (and records the round-status request it sends), then
//       presses "Print Direct" and records where the browser went.
//
// Prints one JSON object with what it saw; the Python test judges it.
'use strict';

const { chromium } = require('playwright-core');

const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'];

async function preview(base, path) {
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS, timeout: 60000 });
    try {
        const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
        const errors = [];
        page.on('pageerror', (e) => errors.push(String(e)));
        page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
        page.on('dialog', (d) => d.accept());
        const requests = [];
        page.on('request', (r) => requests.push(r.url()));
        await page.goto(base + path, { waitUntil: 'load' });
        const seen = {};
        seen.frameSrc = await page.locator('#printFrame').getAttribute('src');
        seen.buttons = await page.locator('input[type=button]').evaluateAll((l) => l.map((b) => b.value));
        seen.pdfRequested = requests.some((u) => u.includes('/PdfHeatSheet.pdf?'));
        const status = page.waitForResponse((r) => r.url().includes('/UpdateRoundStat.html'), { timeout: 10000 })
            .then((r) => ({ url: r.url(), status: r.status() }), () => null);
        await page.locator('input[value="Print"]').click();
        seen.statusRequest = await status;
        if (seen.buttons.includes('Print Direct')) {
            const away = page.waitForRequest((r) => r.url().includes('printerlist.html'), { timeout: 10000 });
            await page.locator('input[value="Print Direct"]').click();
            seen.printDirect = (await away).url();
        }
        seen.errors = errors;
        return seen;
    } finally {
        await browser.close();
    }
}

async function main() {
    const [base, path] = process.argv.slice(2);
    process.stdout.write(JSON.stringify(await preview(base, path)) + '\n');
}

main().catch((e) => {
    process.stderr.write(String(e && e.stack || e) + '\n');
    process.exit(1);
});
