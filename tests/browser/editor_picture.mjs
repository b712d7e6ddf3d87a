// The guide's picture of the editor, made the way a designer makes a panel:
// an eight-gauge panel for a 1280 x 800 tablet built in the browser from no
// file at all (each gauge added from the catalogue, resized by its corner in
// its own proportions, dragged onto a grid of 10, a row aligned and spaced),
// saved, and the page shown with the HSI selected. Not a test: run by hand
// after the page changes, from the top of the repository:
//   node tests/browser/editor_picture.mjs build/default/kavbench docs/pictures
// It writes FOLDER/tablet.panel (the editor's file) and FOLDER/editor.png;
// `kavbench lint --panel FOLDER/tablet.panel` then reports nothing.
import {rmSync} from 'node:fs';
import {join} from 'node:path';

import {launchChromium, serve} from './kavbench.mjs';

const [bench, folder] = process.argv.slice(2);
if (!bench || !folder) {
    console.error('usage: node tests/browser/editor_picture.mjs KAVBENCH FOLDER');
    process.exit(2);
}
const file = join(folder, 'tablet.panel');
rmSync(file, {force: true});

// Where each gauge goes: the six flight instruments and the tachometer 290
// pixels wide in two rows, the compass slaving control under the HSI at its
// native size.
const plan = [
    {name: 'KAVAirspeed', x: 30, y: 30},
    {name: 'KAVAttitude', x: 340, y: 30},
    {name: 'KAVAltimeter', x: 650, y: 40}, // a row out of line, aligned below
    {name: 'KAVRPM', x: 960, y: 30},
    {name: 'KAVTurn', x: 30, y: 360},
    {name: 'HSI', x: 340, y: 360},
    {name: 'KAVVSI', x: 650, y: 360},
    {name: 'KAVCOMPANNUNC', x: 390, y: 650, native: true},
];
const width = 290;

const server = await serve(bench, ['--edit', '--paused', '--panel', file]);
const url = server.url;
const browser = await launchChromium();
try {
    const page = await browser.newPage({viewport: {width: 1840, height: 1040}});
    page.on('pageerror', (error) => { throw error; });
    await page.goto(url);
    await page.evaluate(() => window.kavLive.ready);
    await page.check('#edit-on');
    // Where the panel lies once the editor's tools are shown, fitted to the
    // page.
    await page.waitForTimeout(200);
    const box = await page.locator('#editing').boundingBox();
    const scale = await page.evaluate(() => window.kavLive.view.scale);
    const at = (x, y) => [box.x + x * scale, box.y + y * scale];
    const drag = async (from, to) => {
        await page.mouse.move(...at(...from));
        await page.mouse.down();
        await page.mouse.move(...at(...to), {steps: 8});
        await page.mouse.up();
    };
    const click = async (x, y, modifiers = []) => {
        for (const key of modifiers) {
            await page.keyboard.down(key);
        }
        await page.mouse.click(...at(x, y));
        for (const key of modifiers) {
            await page.keyboard.up(key);
        }
    };
    await page.fill('#edit-grid', '10');
    await page.dispatchEvent('#edit-grid', 'change');

    for (const gauge of plan) {
        await page.selectOption('#edit-catalogue', gauge.name);
        await page.click('#edit-add');
        // Added at 0,0 at its native size, selected.
        const native = await page.evaluate(() => window.kavLive.editor.gauges.at(-1).native);
        if (!gauge.native) {
            await drag([native.width, native.height], [width, native.height]);
        }
        await drag([20, 20], [20 + gauge.x, 20 + gauge.y]);
    }
    // The top row aligned and spaced evenly.
    await click(100, 100);
    await click(400, 100, ['Shift']);
    await click(700, 100, ['Shift']);
    await click(1000, 100, ['Shift']);
    await page.click('#edit-tools [data-align="top"]');
    await page.click('#edit-tools [data-space="across"]');
    // The compass slaving control centred under the HSI.
    await click(480, 500);
    await click(480, 700, ['Shift']);
    await page.click('#edit-tools [data-align="centre"]');

    await page.click('#edit-save');
    await page.waitForFunction(() => window.kavLive.view.layout.generation === 2 &&
                                     !window.kavLive.editor.saving);
    await page.evaluate(() => window.kavLive.view.facesReady());
    await click(480, 500);
    await page.waitForFunction(() => document.getElementById('edit-findings-count').textContent ===
                                     'none');
    await page.waitForTimeout(300);
    await page.screenshot({path: join(folder, 'editor.png')});
} finally {
    await browser.close();
    await server.stop();
}
