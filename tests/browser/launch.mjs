// The one way the browser tests start a browser: Debian's Chromium,
// headless, driven by playwright-core (installed with
// `npm ci --prefix tests/browser`).
//
//   launchBrowser()             the browser (close it when done)
//   openPage(browser, options)  a page whose waits are bounded by HANG_MS,
//                               that records script errors in
//                               page.lorvaneErrors and answers dialogs:
//                               options.dialogs lists the alert, confirm and
//                               prompt texts the test expects (each is
//                               accepted); any other dialog is dismissed and
//                               recorded in page.lorvaneErrors too
//   goTo(page, pattern, act)    runs act() and waits until the page has
//                               loaded a URL that pattern matches
//   runScenario(name, fn, options)
//                               runs fn(browser) and prints its result as one
//                               JSON line; on a failure saves a screenshot of
//                               the last opened page beside the log (in
//                               LORVANE_SCREENSHOTS, else a new folder in the
//                               system's temporary folder)
//                               and exits 1; options.retryOnCrash runs it once
//                               more when the page process crashed
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

export const CHROMIUM = '/usr/bin/chromium';
// The bound of every wait and step in the browser: it only catches a hang,
// as HANG does in tests/http/harness.py (scaled the same way).
export const HANG_MS = 60000 * (Number(process.env.LORVANE_TIME_FACTOR) || 1);
export const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export async function launchBrowser() {
    return chromium.launch({ executablePath: CHROMIUM, args: FLAGS, timeout: HANG_MS });
}

let lastPage = null;

// Runs act() (a click, as a rule) and waits until the page has gone to a URL
// that pattern (a RegExp) matches and has loaded it, through any pages
// between.  An answer that redirects through a page of its own navigates up
// to three times (its refresh and its script), each cutting the one before
// short: that is no failure here, as it is for page.waitForURL.
export async function goTo(page, pattern, act) {
    let reached = false;
    const arrived = (frame) => {
        if (frame === page.mainFrame() && pattern.test(frame.url())) reached = true;
    };
    page.on('framenavigated', arrived);
    try {
        await act();
        const end = Date.now() + HANG_MS;
        while (!reached) {
            if (Date.now() > end) throw new Error('still at ' + page.url() + ', waiting for ' + pattern);
            await page.waitForTimeout(50);
        }
    } finally {
        page.off('framenavigated', arrived);
    }
    await page.waitForLoadState('load');
}

export async function openPage(browser, options = {}) {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    page.setDefaultTimeout(HANG_MS);
    const expected = options.dialogs || [];
    page.lorvaneErrors = [];
    page.lorvaneDialogs = [];
    page.on('pageerror', (e) => page.lorvaneErrors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') page.lorvaneErrors.push(m.text()); });
    page.on('dialog', async (d) => {
        page.lorvaneDialogs.push(d.message());
        if (expected.includes(d.message())) {
            await d.accept();
        } else {
            page.lorvaneErrors.push('unexpected ' + d.type() + ': ' + d.message());
            await d.dismiss();
        }
    });
    lastPage = page;
    return page;
}

export async function runScenario(name, fn, options = {}) {
    // A scenario that can run twice may ask for one more try when the
    // browser's page process crashes (Chromium's PDF viewer does, now and
    // then, on a loaded machine); the crash is reported either way.
    const tries = options.retryOnCrash ? 2 : 1;
    for (let attempt = 1; attempt <= tries; ++attempt) {
        let browser = null;
        try {
            browser = await launchBrowser();
            const seen = await fn(browser);
            process.stdout.write(JSON.stringify(seen) + '\n');
            return;
        } catch (e) {
            process.stderr.write(String((e && e.stack) || e) + '\n');
            if (attempt < tries && /(Page|Target) crashed/.test(String(e))) {
                process.stderr.write('the page process crashed; trying once more\n');
                continue;
            }
            if (lastPage != null) {
                // Not straight into the shared temporary folder, where a
                // file of that name may be another user's.
                const folder = process.env.LORVANE_SCREENSHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'lv-shots-'));
                const file = path.join(folder, name + '-failure.png');
                try {
                    await lastPage.screenshot({ path: file, fullPage: true });
                    process.stderr.write('screenshot: ' + file + '\n');
                } catch (e2) {
                    process.stderr.write('no screenshot: ' + String(e2) + '\n');
                }
            }
            process.exitCode = 1;
            return;
        } finally {
            if (browser != null) await browser.close();
        }
    }
}
