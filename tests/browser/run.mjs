// Runs the browser tests when they can run: Playwright installed here (npm
// ci) and Debian's Chromium at /usr/bin/chromium. Otherwise says why and exits
// with 77, which ctest counts as skipped.
import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const missing = [];
if (!existsSync(join(here, 'node_modules', 'playwright-core'))) {
    missing.push('playwright-core (npm ci in tests/browser)');
}
if (!existsSync('/usr/bin/chromium')) {
    missing.push('Debian\'s chromium');
}
if (missing.length > 0) {
    console.log(`browser tests skipped: no ${missing.join(', no ')}`);
    process.exit(77);
}
const result = spawnSync(process.execPath,
                         ['--test', '--test-concurrency=1', join(here, 'live_view.test.mjs')], {
                             stdio: 'inherit',
                         });
process.exit(result.status ?? 1);
