// The live view's page in Debian's Chromium, driven by Playwright, against
// kavbench serve over the real KAV.gau: the canvas against kavbench render of
// the same state (a text longer than its cells among them), a click tuning
// Nav1 on the canvas, taps and holds by mouse and by touch repeating at the
// host's timing, one screen of the panel alone filling the window, the hover,
// the hit test held to the host's table of edge points, needles turning the
// way they travel between updates, a reloaded module redrawn without
// reloading the page, and the layout editor of serve --edit (over a screen
// too). Run by run.mjs, which
// ctest starts with KAV_BENCH, KAV_PROBE and KAV_PROBE_REBUILT set.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launchChromium, serve as serveBench} from './kavbench.mjs';

const bench = process.env.KAV_BENCH;
const scratch = mkdtempSync(join(tmpdir(), 'kav-browser-'));
let browser;

before(async () => { browser = await launchChromium(); });

after(async () => {
    await browser.close();
    rmSync(scratch, {recursive: true, force: true});
});

// kavbench serve with `args` (and the global options `global`), until
// stopped; resolves once it prints its address.
function serve(args, global = []) { return serveBench(bench, args, global); }

// The page at one CSS pixel per panel pixel on a screen of `deviceScale`
// device pixels per CSS pixel, so that its canvas has the panel's own size
// times that, with every face it asks for painted afresh already drawn.
async function openPage(url, deviceScale = 1, options = {}) {
    const page = await browser.newPage(
        {viewport: {width: 2800, height: 1400}, deviceScaleFactor: deviceScale, ...options});
    page.on('pageerror', (error) => assert.fail(`the page failed: ${error.message}`));
    await page.goto(`${url}?scale=1`);
    await page.evaluate(() => window.kavLive.ready);
    await page.evaluate(() => window.kavLive.view.facesReady());
    await nextFrames(page);
    const box = await page.locator('#overlay').boundingBox();
    return {page, at: (x, y) => [box.x + x, box.y + y]};
}

// The centre of pixel x, y of the gauge `name`, in panel pixels.
async function gaugePoint(page, name, x, y) {
    return page.evaluate(
        ([name, x, y]) => {
            const gauge = window.kavLive.view.gauges.find((each) => each.name === name);
            return [
                gauge.x + ((x + 0.5) * gauge.width) / gauge.native.width,
                gauge.y + ((y + 0.5) * gauge.height) / gauge.native.height,
            ];
        },
        [name, x, y],
    );
}

// Resolves after the page has drawn two more frames.
async function nextFrames(page) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
                                              () => requestAnimationFrame(resolve))));
}

async function waitFor(page, predicate, argument) {
    await page.waitForFunction(predicate, argument, {timeout: 20000, polling: 20});
}

// Runs `count` updates of the paused loop and waits until the page has them.
async function step(page, count = 1) {
    const before = await page.evaluate(() => window.kavLive.lastUpdate);
    await page.evaluate((count) => fetch('/api/loop', {
                            method: 'POST',
                            headers: {'Content-Type': 'application/json'},
                            body: JSON.stringify({action: 'step', count}),
                        }),
                        count);
    await waitFor(page, (wanted) => window.kavLive.lastUpdate >= wanted, before + count);
}

async function setToken(page, token, value) {
    const status = await page.evaluate(
        ([token, value]) => fetch('/api/tokens', {
                                method: 'POST',
                                headers: {'Content-Type': 'application/json'},
                                body: JSON.stringify({token, value}),
                            }).then((reply) => reply.status),
        [token, value],
    );
    assert.equal(status, 202);
}

// Per gauge, how the canvas differs from a PNG of the same panel drawn
// `scale` times its size, as the canvas is (0 to 255):
// - mean: the mean absolute difference of every channel over the gauge;
// - worst: the largest difference (of its worst channel) averaged over five
//   by five pixels, outside the string boxes;
// - text: the largest difference averaged over seven by seven panel pixels
//   (13 x 13 at twice the size) centred in a string box.
async function differences(page, png, scale = 1) {
    return page.evaluate(async ([base64, scale]) => {
        const view = window.kavLive.view;
        const canvas = view.canvas;
        const live = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}), {
            colorSpaceConversion: 'none',
            premultiplyAlpha: 'none',
        });
        if (image.width !== canvas.width || image.height !== canvas.height) {
            throw new Error(`the canvas is ${canvas.width} x ${canvas.height}, the picture ${
                image.width} x ${image.height}`);
        }
        const reference = new OffscreenCanvas(image.width, image.height).getContext('2d');
        reference.drawImage(image, 0, 0);
        const wanted = reference.getImageData(0, 0, image.width, image.height).data;
        const width = canvas.width;
        const worstChannel = (x, y) => {
            const at = (y * width + x) * 4;
            return Math.max(...[0, 1, 2].map((k) => Math.abs(live[at + k] - wanted[at + k])));
        };
        return view.gauges.map((panelGauge) => {
            // The gauge's place in the canvas's pixels.
            const gauge = {
                x: panelGauge.x * scale,
                y: panelGauge.y * scale,
                width: panelGauge.width * scale,
                height: panelGauge.height * scale,
            };
            const sx = gauge.width / panelGauge.native.width;
            const sy = gauge.height / panelGauge.native.height;
            const boxes = panelGauge.elements.filter((element) => element.kind === 'string')
                              .map(({position: [x, y], box: [width, height]}) => ({
                                       left: Math.round(gauge.x + x * sx),
                                       top: Math.round(gauge.y + y * sy),
                                       right: Math.round(gauge.x + (x + width) * sx),
                                       bottom: Math.round(gauge.y + (y + height) * sy),
                                   }));
            const nearText = (x, y) => boxes.some((box) => x >= box.left - 2 && x < box.right + 2 &&
                                                           y >= box.top - 2 && y < box.bottom + 2);
            let sum = 0;
            for (let y = gauge.y; y < gauge.y + gauge.height; y += 1) {
                for (let x = gauge.x; x < gauge.x + gauge.width; x += 1) {
                    const at = (y * width + x) * 4;
                    for (let k = 0; k < 3; k += 1) {
                        sum += Math.abs(live[at + k] - wanted[at + k]);
                    }
                }
            }
            let worst = 0;
            for (let y = gauge.y + 2; y < gauge.y + gauge.height - 2; y += 1) {
                for (let x = gauge.x + 2; x < gauge.x + gauge.width - 2; x += 1) {
                    if (nearText(x, y)) {
                        continue;
                    }
                    let around = 0;
                    for (let dy = -2; dy <= 2; dy += 1) {
                        for (let dx = -2; dx <= 2; dx += 1) {
                            around += worstChannel(x + dx, y + dy);
                        }
                    }
                    worst = Math.max(worst, around / 25);
                }
            }
            let text = 0;
            const reach = 3 * scale;
            for (const box of boxes) {
                for (let y = box.top; y < box.bottom; y += 1) {
                    for (let x = box.left; x < box.right; x += 1) {
                        let around = 0;
                        for (let dy = -reach; dy <= reach; dy += 1) {
                            for (let dx = -reach; dx <= reach; dx += 1) {
                                around += worstChannel(x + dx, y + dy);
                            }
                        }
                        text = Math.max(text, around / (2 * reach + 1) ** 2);
                    }
                }
            }
            return {
                name: panelGauge.name,
                mean: sum / (gauge.width * gauge.height * 3),
                worst,
                text,
            };
        });
    }, [png.toString('base64'), scale]);
}

// The two renderers agree on every gauge of the default panel, within what
// the browser's own filtering and text placement account for:
// - filtering (the browser's bicubic against Cairo's box filter when
//   shrinking) moves a gauge's mean by about 1 and its sharpest edges by up to
//   about 31, averaged over 5 x 5 pixels; a missing, wrong or misplaced
//   element of 5 x 5 pixels or more differs by 60 or more there;
// - the browser hints outlines and puts baselines on whole device pixels, so
//   a text may sit up to half a pixel from Cairo's: its edges differ by up to
//   about 75 over 7 x 7 pixels, while one wrong digit shows as 125 or more.
const tolerance = {
    mean: 2,
    worst: 48,
    text: 100
};

// Every gauge of the default panel within `limits` of kavbench render's
// picture `reference` (drawn `scale` times the panel's size).
async function assertAgrees(page, reference, limits, scale = 1) {
    const found = await differences(page, readFileSync(reference), scale);
    assert.equal(found.length, 28);
    for (const gauge of found) {
        const where = `${gauge.name}: mean ${gauge.mean.toFixed(2)}, worst ${
            gauge.worst.toFixed(1)}, text ${gauge.text.toFixed(1)}`;
        assert.ok(gauge.mean <= limits.mean, where);
        assert.ok(gauge.worst <= limits.worst, where);
        assert.ok(gauge.text <= limits.text, where);
    }
    return found;
}

test('the canvas shows what kavbench render draws of the same state', async () => {
    const server = await serve(['--paused']);
    try {
        const {page} = await openPage(server.url);
        const reference = join(scratch, 'render.png');
        execFileSync(bench, ['render', '--updates', '1', '-o', reference]);
        await assertAgrees(page, reference, tolerance);
        await page.close();
    } finally {
        await server.stop();
    }
});

// The Nav2 head in course-deviation mode at full left deflection, without the
// simulator: its deviation needle, longer than its element's declared count,
// runs on from the scale's first cell on the page as in the renderer. (The
// needle reads the signal as an earlier update left it: two updates show it.)
const deviationScenario = {
    gauges: ['KAVRadioNav2'],
    simulator: 'passive',
    steps: [
        {set: {'58': 400, '53': 0, '50': -127}},
        {click: {gauge: 0, x: 709, y: 291}},
        {update: 2},
    ],
};

test(
    'texts longer than their cells are laid on the page as kavbench render lays them', async () => {
        const scenario = join(scratch, 'deviation.json');
        writeFileSync(scenario, JSON.stringify(deviationScenario));
        const server = await serve(['--paused', '--scenario', scenario], ['--passive']);
        try {
            const {page} = await openPage(server.url);
            // The scenario's two updates, then the one render runs after it.
            await step(page, 3);
            await nextFrames(page);
            const reference = join(scratch, 'deviation.png');
            execFileSync(
                bench,
                ['--passive', 'render', '--scenario', scenario, '--updates', '1', '-o', reference]);
            await assertAgrees(page, reference, tolerance);
            // The needle, the one stroke in the lower part of the deviation
            // box (the scale's dashes run across its middle), stands where
            // the renderer draws it, on the first dash.
            const needles = await page.evaluate(async (base64) => {
                const view = window.kavLive.view;
                const gauge = view.gauges.find((each) => each.name === 'KAVRadioNav2');
                const [x, y] = gauge.elements[6].position;
                const [boxWidth, boxHeight] = gauge.elements[6].box;
                const sx = gauge.width / gauge.native.width;
                const sy = gauge.height / gauge.native.height;
                const left = Math.round(gauge.x + x * sx);
                const top = Math.round(gauge.y + (y + 0.65 * boxHeight) * sy);
                const width = Math.round(boxWidth * sx);
                const height = Math.round(0.2 * boxHeight * sy);
                const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
                const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
                const reference = new OffscreenCanvas(image.width, image.height).getContext('2d');
                reference.drawImage(image, 0, 0);
                const middle = (context) => {
                    const pixels = context.getImageData(left, top, width, height).data;
                    let sum = 0;
                    let count = 0;
                    for (let at = 0; at < pixels.length; at += 4) {
                        if (pixels[at] > 160 && pixels[at + 2] < 90) {
                            sum += (at / 4) % width;
                            count += 1;
                        }
                    }
                    return count > 0 ? left + sum / count : -1;
                };
                return {page: middle(view.canvas.getContext('2d')), render: middle(reference)};
            }, readFileSync(reference).toString('base64'));
            assert.ok(needles.render > 0, 'the renderer draws the needle');
            assert.ok(Math.abs(needles.page - needles.render) <= 1,
                      `the needle at ${needles.page} on the page, ${needles.render} rendered`);
            await page.close();
        } finally {
            await server.stop();
        }
    });

// The switch strip's INSTR LIGHTS on, DIMMER INSTR turned up and DIMMER
// PANEL a little, as a scenario of the strip alone.
const nightScenario = {
    gauges: ['KAVSwitches'],
    steps: [
        {click: {gauge: 0, x: 202, y: 83}},
        {press: {gauge: 0, x: 152, y: 100}},
        {hold: 32},
        {release: {}},
        {press: {gauge: 0, x: 66, y: 100}},
        {hold: 12},
        {release: {}},
    ],
};

test('at night the canvas shows what kavbench render draws at night of the same state',
     async () => {
         const scenario = join(scratch, 'night.json');
         writeFileSync(scenario, JSON.stringify(nightScenario));
         const server = await serve(['--paused', '--lighting', 'night', '--scenario', scenario]);
         try {
             const {page} = await openPage(server.url);
             // The scenario's steps take no updates of the loop: they all run
             // before its first.
             await step(page);
             await waitFor(page, () => window.kavLive.view.levels.instruments > 0.5 &&
                                       window.kavLive.view.relit());
             await nextFrames(page);
             assert.equal(await page.evaluate(() => document.getElementById('night').checked), true,
                          'the page starts as the server says');
             const reference = join(scratch, 'night.png');
             execFileSync(bench, [
                 'render', '--lighting', 'night', '--scenario', scenario, '--updates', '1', '-o',
                 reference
             ]);
             // Lit as the renderer lights, the same filtering and text placing
             // differ as by day, only darker: the same tolerances hold.
             const found = await assertAgrees(page, reference, tolerance);
             // The switch strip is drawn at its own size, its pictures copied
             // pixel for pixel, and lit as the renderer lights them it is the
             // renderer's picture but for its knobs' edges (a mean of 0.00): a
             // colour lit a step otherwise in one channel, across its face,
             // would make it some tenths.
             const strip = found.find((gauge) => gauge.name === 'KAVSwitches');
             assert.ok(strip.mean <= 0.05, `the switch strip: mean ${strip.mean}`);
             await page.close();
         } finally {
             await server.stop();
         }
     });

// How sharp the gauge `name` is on the canvas, drawn from its faces painted
// afresh, and drawn from its bitmaps as carried, enlarged by the browser: the
// mean of the sharpest hundredth of its pixels' steps of grey to a neighbour
// right or below (the edges of its numerals, marks and lettering: a sharp
// edge steps in one pixel, an enlarged one over two).
async function sharpness(page, name) {
    return page.evaluate((name) => {
        const view = window.kavLive.view;
        const gauge = view.gauges.find((each) => each.name === name);
        const area = gauge.device;
        const edges = () => {
            const pixels = view.canvas.getContext('2d')
                               .getImageData(area.x, area.y, area.width + 1, area.height + 1)
                               .data;
            const width = area.width + 1;
            const grey = (at) => (pixels[at] + pixels[at + 1] + pixels[at + 2]) / 3;
            const steps = [];
            for (let y = 0; y < area.height; y += 1) {
                for (let x = 0; x < area.width; x += 1) {
                    const at = (y * width + x) * 4;
                    steps.push(Math.max(Math.abs(grey(at) - grey(at + 4)),
                                        Math.abs(grey(at) - grey(at + width * 4))));
                }
            }
            steps.sort((a, b) => b - a);
            const sharpest = steps.slice(0, Math.ceil(steps.length / 100));
            return sharpest.reduce((sum, step) => sum + step, 0) / sharpest.length;
        };
        const redraw = (face) => {
            gauge.face = face;
            gauge.settled = [];
            gauge.dirty = true;
            view.draw(performance.now());
        };
        const face = gauge.face;
        const painted = edges();
        redraw('');
        const enlarged = edges();
        redraw(face);
        return {face, painted, enlarged};
    }, name);
}

test('on a screen of two device pixels a CSS pixel the canvas shows what kavbench render ' +
         'draws at twice the size, faces painted as sharp',
     async () => {
         const server = await serve(['--paused']);
         try {
             const {page} = await openPage(server.url, 2);
             const reference = join(scratch, 'render-2x.png');
             execFileSync(bench, ['render', '--scale', '2', '--updates', '1', '-o', reference]);
             // Faces painted at the size shown filter less than those enlarged
             // or shrunk (worst 38, at the attitude indicator's turning card)
             // and the text window covers the same panel pixels: the same
             // tolerances hold.
             await assertAgrees(page, reference, tolerance, 2);
             // The airspeed indicator is shown 1.19 times its bitmaps' size,
             // the attitude indicator 2.06 times: painted afresh, their
             // sharpest edges step about 40 % more than enlarged (195 against
             // 140, 104 against 72).
             for (const name of ['KAVAirspeed', 'KAVAttitude']) {
                 const sharp = await sharpness(page, name);
                 const found = `${name}: ${sharp.face}, edges ${sharp.painted.toFixed(1)}, ` +
                               `enlarged ${sharp.enlarged.toFixed(1)}`;
                 assert.notEqual(sharp.face, '', `drawn from faces painted afresh: ${found}`);
                 assert.ok(sharp.painted > 1.25 * sharp.enlarged, found);
             }
             await page.close();
         } finally {
             await server.stop();
         }
     });

// The mean brightest channel of the brightest hundredth of the pixels of
// the gauges named, on the canvas.
async function brightness(page, names) {
    return page.evaluate((names) => {
        const view = window.kavLive.view;
        const context = view.canvas.getContext('2d');
        return names.map((name) => {
            const area = view.gauges.find((gauge) => gauge.name === name).device;
            const pixels = context.getImageData(area.x, area.y, area.width, area.height).data;
            const brightest = [];
            for (let at = 0; at < pixels.length; at += 4) {
                brightest.push(Math.max(pixels[at], pixels[at + 1], pixels[at + 2]));
            }
            brightest.sort((a, b) => b - a);
            const top = brightest.slice(0, Math.ceil(brightest.length / 100));
            return top.reduce((sum, value) => sum + value, 0) / top.length;
        });
    }, names);
}

test('the Night switch and a dimmer turned on the page light and dim the faces live', async () => {
    const server = await serve(['--paused']);
    try {
        const {page, at} = await openPage(server.url);
        const gauges = ['KAVAirspeed', 'KAVRadioNav1', 'KAVSwitches'];
        const [airspeedByDay] = await brightness(page, gauges);
        await page.check('#night');
        // INSTR LIGHTS on (the token the switch sets): both dimmers stand at a
        // fifth as the module starts.
        await setToken(page, 10, 1);
        await step(page);
        await waitFor(page, () => window.kavLive.view.levels.instruments > 0 &&
                                  window.kavLive.view.relit());
        await nextFrames(page);
        const [airspeed, nav1, strip] = await brightness(page, gauges);
        assert.ok(airspeed < airspeedByDay / 2, `dark at night: ${airspeed} by ${airspeedByDay}`);

        // Held on its upper half, DIMMER INSTR turns up (5 degrees of its 300
        // a repeat, from a fifth), shown at each update of the paused loop.
        const turn = async (x, level) => {
            await page.mouse.move(...at(...(await gaugePoint(page, 'KAVSwitches', x, 100))));
            await page.mouse.down();
            while (!(await page.evaluate(level))) {
                await step(page);
            }
            await page.mouse.up();
            await waitFor(page, () => window.kavLive.view.relit());
            await nextFrames(page);
            return brightness(page, gauges);
        };
        const up = await turn(152, () => window.kavLive.view.levels.instruments > 0.55);
        assert.ok(up[0] > 1.8 * airspeed,
                  `the airspeed's markings brighter: ${airspeed} to ${up[0]}`);
        assert.equal(up[1], nav1,
                     'the radio lit by the panel lamps, its displays glowing, as it was');
        assert.equal(up[2], strip, 'the switch strip as it was');
        // Held on its lower half, it turns down to its stop: the lamps off.
        const down = await turn(118, () => window.kavLive.view.levels.instruments === 0);
        assert.ok(down[0] < airspeed / 2, `the airspeed dimmed: ${airspeed} to ${down[0]}`);

        await page.uncheck('#night');
        await waitFor(page, () => window.kavLive.view.relit());
        await nextFrames(page);
        assert.equal((await brightness(page, gauges))[0], airspeedByDay, 'by day again');
        await page.close();
    } finally {
        await server.stop();
    }
});

test('a click on the Nav1 fine knob tunes the standby frequency on the canvas', async () => {
    const server = await serve(['--paused']);
    try {
        const {page, at} = await openPage(server.url);
        const nav1 = await page.evaluate(
            () => window.kavLive.view.gauges.findIndex((gauge) => gauge.name === 'KAVRadioNav1'));
        // The standby window's text as the page holds it, and its pixels.
        const index = await page.evaluate(
            (entry) => window.kavLive.view.gauges[entry].states.findIndex((state) => state.text ===
                                                                                     '115.70'),
            nav1,
        );
        assert.ok(index > 0, 'the standby window shows 115.70');
        const standby = () => page.evaluate(
            ([entry, index]) => {
                const view = window.kavLive.view;
                const gauge = view.gauges[entry];
                const [x, y] = gauge.elements[index].position;
                const [width, height] = gauge.elements[index].box;
                const sx = gauge.width / gauge.native.width;
                const sy = gauge.height / gauge.native.height;
                const pixels = view.canvas.getContext('2d')
                                   .getImageData(
                                       Math.round(gauge.x + x * sx),
                                       Math.round(gauge.y + y * sy),
                                       Math.round(width * sx),
                                       Math.round(height * sy),
                                       )
                                   .data;
                return {text: gauge.states[index].text, pixels: Array.from(pixels)};
            },
            [nav1, index],
        );
        const before = await standby();
        assert.equal(before.text, '115.70');
        await page.mouse.click(...at(...(await gaugePoint(page, 'KAVRadioNav1', 872, 111))));
        await step(page);
        await waitFor(page,
                      (entry) => window.kavLive.view.gauges[entry].states.some(
                          (state) => state.text === '115.75'),
                      nav1);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
                                                  () => requestAnimationFrame(resolve))));
        const now = await standby();
        assert.equal(now.text, '115.75');
        const changed =
            now.pixels.filter((value, index) => Math.abs(value - before.pixels[index]) > 64).length;
        assert.ok(changed > 40, `the window's pixels changed (${changed} channel values)`);
        await page.close();
    } finally {
        await server.stop();
    }
});

// The log's rows of the event `name`, as the page shows them.
function eventRows(page, name) {
    return page.evaluate(
        (name) => document.querySelectorAll(`#events tbody tr[data-event="${name}"]`).length, name);
}

// A tap steps a knob once and a hold repeats it after the delay, then at the
// rate, by mouse and by touch. At 0.375 s and 4 a second the repeats fall at
// 0.375, 0.625, 0.875 and 1.125 s: a second's hold makes three, a tenth's
// none, though a busy machine delays a press or a release by a tenth.
test('a 100 ms click sends one event and a 1 s hold the delay\'s and rate\'s number, by mouse ' +
         'and by touch',
     async () => {
         const server = await serve(['--repeat-delay', '0.375', '--repeat-rate', '4']);
         try {
             const {page, at} = await openPage(server.url, 1, {hasTouch: true});
             const up = at(...(await gaugePoint(page, 'KAVAltimeter', 67, 427)));
             const down = at(...(await gaugePoint(page, 'KAVAltimeter', 27, 427)));
             const touch = await page.context().newCDPSession(page);
             const hold = async ([x, y], milliseconds, byTouch) => {
                 if (byTouch) {
                     await touch.send('Input.dispatchTouchEvent',
                                      {type: 'touchStart', touchPoints: [{x, y}]});
                 } else {
                     await page.mouse.move(x, y);
                     await page.mouse.down();
                 }
                 await page.waitForTimeout(milliseconds);
                 if (byTouch) {
                     await touch.send('Input.dispatchTouchEvent',
                                      {type: 'touchEnd', touchPoints: []});
                 } else {
                     await page.mouse.up();
                 }
             };
             let ups = 0;
             let downs = 0;
             for (const byTouch of [false, true]) {
                 const how = byTouch ? 'by touch' : 'by mouse';
                 await hold(up, 100, byTouch);
                 ups += 1;
                 await waitFor(
                     page,
                     ([name, wanted]) =>
                         document.querySelectorAll(`#events tbody tr[data-event="${name}"]`)
                             .length >= wanted,
                     ['barometric_setting_up', ups]);
                 await hold(down, 1000, byTouch);
                 downs += 4;
                 await page.waitForTimeout(600);
                 assert.equal(await eventRows(page, 'barometric_setting_up'), ups,
                              `a 100 ms ${how}: one event`);
                 assert.equal(await eventRows(page, 'barometric_setting_down'), downs,
                              `a 1 s hold ${how}: the press and 3 repeats`);
             }
             await page.close();
         } finally {
             await server.stop();
         }
     });

// On a phone's page, two quick taps on a knob step it twice, and the page is
// not zoomed.
test('taps act at once and a double tap on the panel does not zoom', async () => {
    const server = await serve([]);
    try {
        const {page, at} = await openPage(server.url, 1, {hasTouch: true, isMobile: true});
        const [x, y] = at(...(await gaugePoint(page, 'KAVAltimeter', 67, 427)));
        await page.touchscreen.tap(x, y);
        await page.waitForTimeout(120);
        await page.touchscreen.tap(x, y);
        await waitFor(
            page,
            () => document.querySelectorAll('#events tbody tr[data-event="barometric_setting_up"]')
                      .length >= 2);
        await page.waitForTimeout(400);
        assert.equal(await eventRows(page, 'barometric_setting_up'), 2);
        assert.equal(await page.evaluate(() => window.visualViewport.scale), 1);
        await page.close();
    } finally {
        await server.stop();
    }
});

// The client point of the centre of pixel x, y of the gauge `name`, however
// the page shows the panel (a screen of it, at any scale).
async function clientPoint(page, name, x, y) {
    return page.evaluate(([name, x, y]) => {
        const view = window.kavLive.view;
        const gauge = view.gauges.find((each) => each.name === name);
        const box = document.getElementById('overlay').getBoundingClientRect();
        const panelX = gauge.x + ((x + 0.5) * gauge.width) / gauge.native.width;
        const panelY = gauge.y + ((y + 0.5) * gauge.height) / gauge.native.height;
        return [
            box.left + (panelX - view.area.x) * view.scale,
            box.top + (panelY - view.area.y) * view.scale
        ];
    }, [name, x, y]);
}

// A tablet showing one screen of the panel alone, touched through the
// browser's own touch events.
async function openTablet(url, screen, viewport) {
    const context = await browser.newContext({viewport, hasTouch: true, isMobile: true});
    const page = await context.newPage();
    page.on('pageerror', (error) => assert.fail(`the page failed: ${error.message}`));
    await page.goto(`${url}?screen=${screen}&tools=0`);
    await page.evaluate(() => window.kavLive.ready);
    await waitFor(page, () => window.kavLive.pointer.viewer !== null);
    const touch = await context.newCDPSession(page);
    return {
        context,
        page,
        down: async ([x, y]) =>
            touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]}),
        up: async () => touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []}),
    };
}

// A tablet's page, panel only, fills its screen: the screen's part of the
// panel as large as the window allows in proportion, centred, and nothing to
// scroll or zoom (a page a mobile browser laid out wider than its screen
// would show shrunk, or scroll).
async function assertFillsTablet(page, screen) {
    const now = await placement(page);
    const shown = await page.evaluate(() => ({
                                          width: innerWidth,
                                          height: innerHeight,
                                          scrollWidth: document.documentElement.scrollWidth,
                                          scrollHeight: document.documentElement.scrollHeight,
                                          zoom: visualViewport.scale,
                                      }));
    const where = `${screen}: ${JSON.stringify({now, shown})}`;
    assert.equal(now.header || now.aside, false, where);
    const fit = Math.min(shown.width / now.width, shown.height / now.height);
    assert.ok(Math.abs(fit - 1) < 1e-3, `as large as the window allows: ${where}`);
    assert.ok(Math.abs(now.left - (shown.width - now.width) / 2) < 0.02, `centred: ${where}`);
    assert.ok(Math.abs(now.top - (shown.height - now.height) / 2) < 0.02, `centred: ${where}`);
    assert.equal(shown.scrollWidth, shown.width, `nothing to scroll: ${where}`);
    assert.equal(shown.scrollHeight, shown.height, `nothing to scroll: ${where}`);
    assert.equal(shown.zoom, 1, where);
}

// Two tablets on two screens of one panel, each a viewer of its own, each
// filled by its screen: each holds a knob, both repeat at once; one lifting
// its finger releases its own, one that closes releases what it held.
test('two pages on two screens of one panel each hold a knob at once', async () => {
    const server = await serve([]);
    try {
        const radios = await openTablet(server.url, 'radios', {width: 600, height: 1160});
        const flight = await openTablet(server.url, 'flight', {width: 1000, height: 990});
        await assertFillsTablet(radios.page, 'radios');
        await assertFillsTablet(flight.page, 'flight');
        await radios.down(await clientPoint(radios.page, 'KAVRadioNav1', 872, 111));
        await flight.down(await clientPoint(flight.page, 'KAVAltimeter', 67, 427));
        const layout =
            await radios.page.evaluate(() => window.kavLive.view.gauges.map((g) => g.name));
        const nav1 = layout.indexOf('KAVRadioNav1');
        const altimeter = layout.indexOf('KAVAltimeter');
        const held = (page) => page.evaluate(() => window.kavLive.pointer.held);
        for (const tablet of [radios, flight]) {
            await waitFor(tablet.page, () => window.kavLive.pointer.held.length === 2);
            assert.deepEqual(await held(tablet.page), [[nav1, 6], [altimeter, 4]],
                             'both held, in the order pressed');
        }
        // Both repeat at once: three of each at least, as either page logs them.
        await waitFor(
            flight.page,
            () => document.querySelectorAll('#events tbody tr[data-event="nav1_fine_up"]').length >=
                      3 &&
                  document.querySelectorAll('#events tbody tr[data-event="barometric_setting_up"]')
                          .length >= 3);

        await radios.up();
        await waitFor(flight.page, () => window.kavLive.pointer.held.length === 1);
        assert.deepEqual(await held(flight.page), [[altimeter, 4]], 'the other finger holds');
        const fine = await eventRows(flight.page, 'nav1_fine_up');
        const setting = await eventRows(flight.page, 'barometric_setting_up');
        await flight.page.waitForTimeout(500);
        assert.equal(await eventRows(flight.page, 'nav1_fine_up'), fine, 'released');
        assert.ok((await eventRows(flight.page, 'barometric_setting_up')) > setting, 'repeating');

        // The flight tablet goes with its finger down: its stream's end
        // releases the altimeter's knob.
        await flight.context.close();
        await waitFor(radios.page, () => window.kavLive.pointer.held.length === 0);
        await radios.context.close();
    } finally {
        await server.stop();
    }
});

// 127.0.0.2 stands for the machine's address on a network (every 127/8
// address is this machine's, but only 127.0.0.1 counts as its own loopback):
// a tablet's browser opening the page there is asked for the pairing code,
// refused without it, and paired once with it, by the form or by the address
// printed (the QR code's).
test('the pairing flow: refused without the code, paired by the form or the printed address',
     async () => {
         const server = await serve(['--bind', '127.0.0.2', '--code', 'HANGAR42']);
         try {
             const printed = new URL(server.url);
             assert.equal(printed.hostname, '127.0.0.2');
             assert.equal(printed.pathname, '/pair');
             assert.equal(printed.searchParams.get('code'), 'HANGAR42');
             const page = `http://127.0.0.2:${printed.port}/?screen=radios&tools=0`;

             const tablet = await browser.newContext({hasTouch: true, isMobile: true});
             const asking = await tablet.newPage();
             const refused = await asking.goto(page);
             assert.equal(refused.status(), 401, 'unpaired, the page asks for the code');
             // The context's own requests, with its cookies (the pairing page
             // itself may fetch nothing).
             const origin = `http://127.0.0.2:${printed.port}`;
             const api = async (path) => (await tablet.request.get(`${origin}${path}`)).status();
             assert.equal(await api('/api/state'), 401);
             assert.equal(await api('/api/stream'), 401);
             await asking.fill('input[name=code]', 'hangar43');
             await asking.click('button[type=submit]');
             await asking.waitForLoadState();
             assert.match(await asking.textContent('.message'), /not the code/);
             await asking.fill('input[name=code]', 'hangar42');
             await asking.click('button[type=submit]');
             await asking.waitForURL(page);
             await asking.evaluate(() => window.kavLive.ready);
             assert.equal(await asking.evaluate(() => window.kavLive.view.screen), 'radios',
                          'on to the page first asked for');
             assert.equal(await api('/api/state'), 200);
             assert.equal(await asking.evaluate(() => document.cookie), '', 'HttpOnly');
             await waitFor(asking, () => window.kavLive.pointer.viewer !== null);
             await tablet.close();

             // Another device opens the printed address: paired at once.
             const other = await browser.newContext();
             const opened = await other.newPage();
             await opened.goto(server.url);
             await opened.waitForURL(`http://127.0.0.2:${printed.port}/`);
             await opened.evaluate(() => window.kavLive.ready);
             await other.close();
         } finally {
             await server.stop();
         }
     });

// Where the canvas stands in the window, in CSS pixels, and what of the tools
// shows.
function placement(page) {
    return page.evaluate(() => {
        const box = document.getElementById('panel').getBoundingClientRect();
        const shown = (selector) => document.querySelector(selector).getClientRects().length > 0;
        return {
            left: box.left,
            top: box.top,
            width: box.width,
            height: box.height,
            header: shown('header'),
            aside: shown('aside'),
            corner: shown('#corner'),
        };
    });
}

test('panel only, one screen of the panel fills the window; the tools and full screen on request',
     async () => {
         const server = await serve(['--paused']);
         try {
             const page = await browser.newPage({viewport: {width: 1024, height: 768}});
             page.on('pageerror', (error) => assert.fail(`the page failed: ${error.message}`));
             await page.goto(`${server.url}?screen=radios&tools=0`);
             await page.evaluate(() => window.kavLive.ready);
             // The radio stack, 598 x 1235 panel pixels, stands 768 high in the
             // middle of the window, its canvas that part of the panel alone.
             let now = await placement(page);
             assert.equal(now.header, false, 'no header');
             assert.equal(now.aside, false, 'no sidebar');
             assert.equal(now.corner, true, 'the corner\'s buttons');
             assert.ok(Math.abs(now.height - 768) < 0.02, `as high as the window: ${now.height}`);
             assert.ok(Math.abs(now.width - (598 * 768) / 1235) < 0.02,
                       `in proportion: ${now.width}`);
             assert.ok(Math.abs(now.left - (1024 - now.width) / 2) < 0.02, `centred: ${now.left}`);
             assert.equal(now.top, 0);
             assert.deepEqual(await page.evaluate(() => window.kavLive.view.area),
                              {name: 'radios', x: 1413, y: 20, width: 598, height: 1235});
             // Gauges off the screen are not drawn.
             assert.deepEqual(
                 await page.evaluate(() => window.kavLive.view.gauges.filter((gauge) => gauge.shown)
                                               .map((gauge) => gauge.name)),
                 [
                     'KAVRadioAudio', 'KAVRadioNav2', 'KAVRadioNav1', 'KAVRadioXpndr', 'KAVDME',
                     'KAVUHF', 'KAVComm1'
                 ]);

             await page.click('#fullscreen');
             await waitFor(page, () => document.fullscreenElement === document.documentElement);
             await page.click('#fullscreen');
             await waitFor(page, () => document.fullscreenElement === null);

             await page.click('#tools');
             now = await placement(page);
             assert.equal(now.aside, true, 'the tools again');
             assert.ok(now.height < 768 && now.left === 0, `beside them: ${JSON.stringify(now)}`);
             assert.equal(new URL(page.url()).searchParams.get('tools'), null);
             await page.click('#panel-only');
             assert.equal((await placement(page)).aside, false);
             assert.equal(new URL(page.url()).searchParams.get('tools'), '0',
                          'the address says so');
             await page.close();
         } finally {
             await server.stop();
         }
     });

test('hovering shows the rectangle, its cursor, its tooltip id and what it sends', async () => {
    const server = await serve(['--paused']);
    try {
        const {page, at} = await openPage(server.url);
        await page.mouse.move(...at(...(await gaugePoint(page, 'KAVAltimeter', 67, 427))));
        const label = await page.evaluate(() => window.kavLive.pointer.labelText());
        assert.match(label, /KAVAltimeter/);
        assert.match(label, /tooltip id 0xAB07/);
        assert.match(label, /sends barometric_setting_up \(0x1015B\)/);
        assert.match(label, /repeats while held/);
        assert.match(await page.locator('#overlay').evaluate((overlay) => overlay.style.cursor),
                     /^url\("data:image\/svg\+xml/);
        const outlined = () => page.locator('#overlay').evaluate((overlay) => {
            const pixels =
                overlay.getContext('2d').getImageData(0, 0, overlay.width, overlay.height).data;
            let drawn = 0;
            for (let at = 3; at < pixels.length; at += 4)
                drawn += pixels[at] > 0 ? 1 : 0;
            return drawn;
        });
        const hovered = await outlined();
        assert.ok(hovered > 100, 'the rectangle is outlined');
        await page.check('#outline');
        assert.ok((await outlined()) > 20 * hovered, 'every clickable area is outlined');

        await page.mouse.move(...at(...(await gaugePoint(page, 'KAVRadioNav1', 300, 160))));
        assert.match(await page.evaluate(() => window.kavLive.pointer.labelText()),
                     /runs the gauge’s mouse callback \(not pressed yet\)/);
        assert.equal(await page.locator('#overlay').evaluate((overlay) => overlay.style.cursor),
                     'pointer');
        await page.mouse.move(...at(...(await gaugePoint(page, 'KAVAirspeed', 200, 200))));
        assert.match(await page.evaluate(() => window.kavLive.pointer.labelText()),
                     /KAVAirspeed\ntooltip id 0x[0-9A-F]+\nno clickable area here/);
        await page.close();
    } finally {
        await server.stop();
    }
});

// The page's hit test against the table the host's is held to
// (tests/data/hit_edges.json): anywhere in each pixel either side of every
// edge of the course indicator's knob halves, at its native size and scaled.
test('the page picks the rectangle the host presses at every edge point of the table', async () => {
    const table = JSON.parse(readFileSync(new URL('../data/hit_edges.json', import.meta.url)));
    const panel = fileURLToPath(new URL(`../data/${table.panel}`, import.meta.url));
    const server = await serve(['--paused', '--panel', panel]);
    try {
        const {page} = await openPage(server.url);
        const found = await page.evaluate(
            (points) => points.map(([x, y]) => [0.01, 0.5, 0.99].map((within) => {
                const hit = window.kavLive.view.hitTest({x: x + within, y: y + within});
                return hit === null ? [null, null]
                                    : [hit.entry, hit.child === null ? null : hit.rect];
            })),
            table.points);
        table.points.forEach(([x, y, entry, rect], index) => {
            for (const answer of found[index]) {
                assert.deepEqual(answer, [entry, rect], `panel pixel ${x}, ${y}`);
            }
        });
        await page.close();
    } finally {
        await server.stop();
    }
});

// The needle's angle as the page shows it at each frame of its next motion,
// from the update that starts it until it has come to rest, and where that
// motion began and ends.
async function sweep(page, name, index) {
    return page.evaluate(
        ([name, index]) => new Promise((resolve) => {
            const gauge = window.kavLive.view.gauges.find((each) => each.name === name);
            const state = gauge.states[index];
            const resting = state.start;
            const angles = [];
            const frame = (now) => {
                if (state.start !== resting) {
                    angles.push(state.at(now).angle);
                }
                if (state.start === resting || now < state.start + 1000 / 18 + 20) {
                    requestAnimationFrame(frame);
                } else {
                    resolve({from: state.from.angle, angles, to: state.to.angle});
                }
            };
            requestAnimationFrame(frame);
        }),
        [name, index],
    );
}

test('between updates needles turn the way they travel, never the short way across a dial',
     async () => {
         const server = await serve(['--paused', '--passive']);
         try {
             const {page} = await openPage(server.url);
             // The tachometer's needle has no turn limit and sweeps 240 degrees:
             // from 100 to 2900 rpm it turns 225 degrees clockwise, through the top.
             await setToken(page, 'engine_rpm', 100);
             await step(page);
             await page.waitForTimeout(100);
             await setToken(page, 'engine_rpm', 2900);
             let turning = sweep(page, 'KAVRPM', 1);
             await step(page);
             const {from, angles, to} = await turning;
             const shown = [from, ...angles].join(', ');
             assert.ok(Math.abs(to - from - 2800 * 0.0803) < 2, `225 degrees clockwise: ${shown}`);
             for (let index = 0; index < angles.length; index += 1) {
                 const previous = index === 0 ? from : angles[index - 1];
                 assert.ok(angles[index] >= previous && angles[index] <= to,
                           `clockwise all the way: ${shown}`);
             }

             // The HSI's card turns at most 18 degrees an update, the short way
             // round: a heading from 175 to 185 turns it 10 degrees, though its
             // rotation goes from one end of (-180, 180] to the other.
             await setToken(page, 'heading', 175);
             await step(page, 2);
             await page.waitForTimeout(100);
             await setToken(page, 'heading', 185);
             turning = sweep(page, 'HSI', 1);
             await step(page);
             const card = await turning;
             assert.ok(Math.abs(card.to - card.from) <= 10.001,
                       `10 degrees: ${card.from} to ${card.to}`);
             for (const angle of card.angles) {
                 assert.ok(Math.abs(angle - card.from) <= Math.abs(card.to - card.from) + 1e-6,
                           `between: ${card.angles.join(', ')}`);
             }
             await page.close();
         } finally {
             await server.stop();
         }
     });

test('a rebuilt module is reloaded and redrawn without reloading the page, a broken one reported',
     async () => {
         const module = join(scratch, 'probe.gau');
         const layout = join(scratch, 'probe.panel');
         copyFileSync(process.env.KAV_PROBE, module);
         writeFileSync(layout, 'panel 471 470 #000000\ngauge Probe 0 0\n');
         const replace = (file, bytes) => {
             writeFileSync(`${file}.new`, bytes);
             renameSync(`${file}.new`, file);
         };
         const server = await serve(['--paused', '--panel', layout], ['--module', module]);
         try {
             const {page} = await openPage(server.url);
             await page.evaluate(() => { window.notReloaded = true; });
             assert.equal(await page.evaluate(() => window.kavLive.view.layout.generation), 1);
             replace(module, readFileSync(process.env.KAV_PROBE_REBUILT));
             await waitFor(page, () => window.kavLive.view.layout.generation === 2);
             assert.equal(await page.evaluate(() => window.notReloaded), true, 'the same page');
             assert.equal(await page.locator('#status').getAttribute('class'), 'ok');

             replace(module, 'not a library');
             await waitFor(page, () => document.getElementById('status').className === 'error');
             const message = await page.locator('#status').textContent();
             assert.match(message, /probe\.gau/);
             assert.match(message, /the panel loaded before keeps running/);
             assert.equal(await page.evaluate(() => window.kavLive.view.layout.generation), 2);
             await page.close();
         } finally {
             await server.stop();
         }
     });

// serve --edit over a layout file written by hand: what the editor's model
// holds after each gesture on the page, and what it saves.
test('the editor moves, resizes in and out of proportion, snaps, undoes and saves a layout ' +
         'the running panel reloads; a layout the parser refuses is not saved',
     async () => {
         const file = join(scratch, 'edited.panel');
         writeFileSync(file, '# by hand\npanel 1000 600 #2B2F33\ngauge HSI 10 10\n' +
                                 'gauge KAVAirspeed 500 10 300\n');
         const server = await serve(['--edit', '--paused', '--panel', file]);
         try {
             const {page} = await openPage(server.url);
             await page.check('#edit-on');
             // Where the panel lies once the editor's tools are shown.
             const box = await page.locator('#editing').boundingBox();
             const at = (x, y) => [box.x + x, box.y + y];
             const hsi = () => page.evaluate(() => {
                 const {x, y, width, height} = window.kavLive.editor.gauges[0];
                 return [x, y, width, height];
             });
             const drag = async (from, to, steps = 6) => {
                 await page.mouse.move(...at(...from));
                 await page.mouse.down();
                 await page.mouse.move(...at(...to), {steps});
                 await page.mouse.up();
             };
             const grid = async (size) => {
                 await page.fill('#edit-grid', String(size));
                 await page.dispatchEvent('#edit-grid', 'change');
             };
             await grid(0);

             // Moved by what the pointer travelled; undone and redone.
             await drag([100, 100], [137, 123]);
             assert.deepEqual(await hsi(), [47, 33, 400, 374]);
             await page.keyboard.press('Control+z');
             assert.deepEqual(await hsi(), [10, 10, 400, 374]);
             await page.keyboard.press('Control+Shift+z');
             assert.deepEqual(await hsi(), [47, 33, 400, 374]);
             await page.keyboard.press('ArrowLeft');
             assert.deepEqual(await hsi(), [46, 33, 400, 374], 'nudged a pixel');

             // Snapped to a grid of 20: 46 + 31 and 33 + 12 to 80, 40.
             await grid(20);
             await drag([100, 100], [131, 112]);
             assert.deepEqual(await hsi(), [80, 40, 400, 374]);

             // The bottom right corner dragged to 380, 300: 300 wide, as high
             // as its proportions make it (374 x 300 / 400 = 280.5); with
             // Shift, as high as dragged.
             await drag([480, 414], [380, 300]);
             assert.deepEqual(await hsi(), [80, 40, 300, 281]);
             await page.keyboard.down('Shift');
             await drag([380, 321], [420, 360]);
             await page.keyboard.up('Shift');
             assert.deepEqual(await hsi(), [80, 40, 340, 320]);
             await page.click('#edit-undo');
             assert.deepEqual(await hsi(), [80, 40, 300, 281]);

             // Saved: the file keeps its comment and order, the panel runs it.
             await page.click('#edit-save');
             await waitFor(page, () => window.kavLive.view.layout.generation === 2);
             assert.equal(readFileSync(file, 'utf8'),
                          '# by hand\npanel 1000 600 #2B2F33\ngauge HSI 80 40 300\n' +
                              'gauge KAVAirspeed 500 10 300\n');
             const shown = await page.evaluate(() => {
                 const {x, y, width, height} = window.kavLive.view.gauges[0];
                 return [x, y, width, height];
             });
             assert.deepEqual(shown, [80, 40, 300, 281]);
             assert.match(await page.locator('#status').textContent(),
                          /reloaded edited\.panel, the layout alone/);
             // It draws as a file of the same numbers written by hand.
             const hand = join(scratch, 'hand.panel');
             writeFileSync(hand, 'panel 1000 600 #2B2F33\ngauge HSI 80 40 300 281\n' +
                                     'gauge KAVAirspeed 500 10 300 299\n');
             const drawn = (panel) => {
                 const picture = join(scratch, 'drawn.png');
                 execFileSync(bench, ['render', '--panel', panel, '--updates', '1', '-o', picture]);
                 return readFileSync(picture);
             };
             assert.ok(drawn(file).equals(drawn(hand)), 'the same picture');

             // A gauge added from the catalogue at its native size, over the
             // HSI: the layout checks say so on the page.
             await page.selectOption('#edit-catalogue', 'KAVGPSNAV');
             await page.click('#edit-add');
             assert.deepEqual(await page.evaluate(() => {
                 const {name, x, y, width, height} = window.kavLive.editor.gauges.at(-1);
                 return [name, x, y, width, height];
             }),
                              ['KAVGPSNAV', 0, 0, 96, 92]);
             await waitFor(page, () => document.getElementById('edit-findings')
                                           .textContent.includes('KAVGPSNAV overlaps HSI'));

             // Every gauge removed: the parser refuses the file, and says why.
             await page.keyboard.press('Control+a');
             await page.keyboard.press('Delete');
             await page.click('#edit-save');
             await waitFor(page, () => document.getElementById('edit-message')
                                           .textContent.includes('the panel places no gauge'));
             assert.match(await page.locator('#edit-message').textContent(),
                          /edited\.panel:\d+: the panel places no gauge/);
             assert.equal(readFileSync(file, 'utf8'),
                          '# by hand\npanel 1000 600 #2B2F33\ngauge HSI 80 40 300\n' +
                              'gauge KAVAirspeed 500 10 300\n');
             await page.close();
         } finally {
             await server.stop();
         }
     });

// serve --edit over a layout with a screen, the page showing that screen:
// editing shows the whole panel (a gauge dragged in the whole panel's pixels
// into the other half), saving keeps the screen's line, and the screen comes
// back once editing stops; panel only stops editing.
test('the editor arranges the whole panel of a page showing a screen and keeps the screen',
     async () => {
         const file = join(scratch, 'screens.panel');
         const text = '# two screens\npanel 1000 600 #2B2F33\nscreen left 0 0 500 600\n' +
                      'gauge HSI 10 10 300\n';
         writeFileSync(file, text);
         const server = await serve(['--edit', '--paused', '--panel', file]);
         try {
             const page = await browser.newPage({viewport: {width: 2800, height: 1400}});
             page.on('pageerror', (error) => assert.fail(`the page failed: ${error.message}`));
             await page.goto(`${server.url}?scale=1&screen=left`);
             await page.evaluate(() => window.kavLive.ready);
             const area = () => page.evaluate(() => {
                 const {x, y, width, height} = window.kavLive.view.area;
                 return [x, y, width, height];
             });
             assert.deepEqual(await area(), [0, 0, 500, 600]);

             await page.check('#edit-on');
             assert.deepEqual(await area(), [0, 0, 1000, 600], 'the whole panel while editing');
             assert.ok(await page.locator('#screen').isDisabled());
             await page.fill('#edit-grid', '0');
             await page.dispatchEvent('#edit-grid', 'change');
             const box = await page.locator('#editing').boundingBox();
             assert.equal(Math.round(box.width), 1000, 'the editing layer covers it all');
             await page.mouse.move(box.x + 100, box.y + 100);
             await page.mouse.down();
             await page.mouse.move(box.x + 700, box.y + 150, {steps: 6});
             await page.mouse.up();
             await page.click('#edit-save');
             await waitFor(page, () => window.kavLive.view.layout.generation === 2);
             assert.equal(readFileSync(file, 'utf8'),
                          '# two screens\npanel 1000 600 #2B2F33\nscreen left 0 0 500 600\n' +
                              'gauge HSI 610 60 300\n');
             assert.deepEqual(await area(), [0, 0, 1000, 600], 'still editing once reloaded');

             await page.uncheck('#edit-on');
             assert.deepEqual(await area(), [0, 0, 500, 600], 'the screen again');
             assert.equal(await page.locator('#screen').inputValue(), 'left');
             await page.check('#edit-on');
             await page.click('#panel-only');
             assert.equal(await page.evaluate(() => window.kavLive.editor.editing), false);
             assert.deepEqual(await area(), [0, 0, 500, 600]);
             await page.close();
         } finally {
             await server.stop();
         }
     });

// serve --edit on a touch screen: a finger takes a selected gauge's corner
// within half a fingertip (22 CSS pixels) of it, and the corner moves as far
// as the finger does, in the gauge's proportions.
test('the editor resizes by a corner a finger takes near it', async () => {
    const file = join(scratch, 'touched.panel');
    writeFileSync(file, 'panel 1000 600 #2B2F33\ngauge HSI 10 10 300\n');
    const server = await serve(['--edit', '--paused', '--panel', file]);
    try {
        const {page} = await openPage(server.url, 1, {hasTouch: true});
        await page.check('#edit-on');
        await page.fill('#edit-grid', '0');
        await page.dispatchEvent('#edit-grid', 'change');
        const box = await page.locator('#editing').boundingBox();
        const touch = await page.context().newCDPSession(page);
        const finger = async (type, x, y) => touch.send(
            'Input.dispatchTouchEvent',
            {type, touchPoints: type === 'touchEnd' ? [] : [{x: box.x + x, y: box.y + y}]});
        const hsi = () => page.evaluate(() => {
            const {x, y, width, height} = window.kavLive.editor.gauges[0];
            return [x, y, width, height];
        });
        // A tap selects it; the bottom right corner, at 310, 291, taken 15
        // pixels off and moved 90 across: 390 wide, 374 x 390 / 400 = 364.65
        // high.
        await finger('touchStart', 150, 150);
        await finger('touchEnd');
        assert.equal(await page.evaluate(() => window.kavLive.editor.selected.size), 1);
        await finger('touchStart', 325, 306);
        for (const step of [30, 60, 90]) {
            await finger('touchMove', 325 + step, 306 + step / 2);
        }
        await finger('touchEnd');
        assert.deepEqual(await hsi(), [10, 10, 390, 365]);
        await page.close();
    } finally {
        await server.stop();
    }
});
