// The guide's picture of a screen of the live view: the default panel's radio
// stack on a tablet, panel only, a finger holding NAV 1's fine knob (outlined
// in red). Not a test: run by hand after the page changes, from the top of the
// repository:
//   node tests/browser/readme_pictures.mjs build/default/kavbench docs/pictures
import {join} from 'node:path';

import {launchChromium, serve} from './kavbench.mjs';

const [bench, folder] = process.argv.slice(2);
if (!bench || !folder) {
    console.error('usage: node tests/browser/readme_pictures.mjs KAVBENCH FOLDER');
    process.exit(2);
}
const server = await serve(bench, ['--paused']);
const url = server.url;
const browser = await launchChromium();
try {
    // A tablet of 820 x 1180 CSS pixels, upright.
    const page = await browser.newPage(
        {viewport: {width: 820, height: 1180}, hasTouch: true, isMobile: true});
    await page.goto(`${url}?screen=radios&tools=0`);
    await page.evaluate(() => window.kavLive.ready);
    await page.evaluate(() => window.kavLive.view.facesReady());
    const [x, y] = await page.evaluate(() => {
        const view = window.kavLive.view;
        const gauge = view.gauges.find((each) => each.name === 'KAVRadioNav1');
        const box = document.getElementById('overlay').getBoundingClientRect();
        const panel = {
            x: gauge.x + (872.5 * gauge.width) / gauge.native.width,
            y: gauge.y + (111.5 * gauge.height) / gauge.native.height,
        };
        return [
            box.left + (panel.x - view.area.x) * view.scale,
            box.top + (panel.y - view.area.y) * view.scale
        ];
    });
    const touch = await page.context().newCDPSession(page);
    await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await page.waitForFunction(() => window.kavLive.pointer.held.length > 0);
    await page.waitForTimeout(200);
    await page.screenshot({path: join(folder, 'live-screen.png')});
    await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
} finally {
    await browser.close();
    await server.stop();
}
