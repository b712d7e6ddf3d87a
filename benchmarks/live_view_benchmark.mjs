// Measures the live view's page in Debian's headless Chromium over kavbench
// serve of the default panel in cruise (run by hand; README.md, "The live
// view"): the frames a second it sustains at one and two device pixels per
// CSS pixel and at night, the script's time per frame, the time until the
// faces painted afresh for a screen of two device pixels have come, and the
// time from a click on the Nav1 fine knob to the frame that shows the new
// frequency. The frames a second are measured twice: as a display of 60
// frames a second shows them, and with Chromium's frame rate unlimited, the
// most the page can draw (what it has to spare above 60).
//
//   node benchmarks/live_view_benchmark.mjs [KAVBENCH]
//
// Uses the Playwright that tests/browser installs (npm ci there).
import {spawn} from 'node:child_process';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const {chromium} = await import(join(root, 'tests/browser/node_modules/playwright-core/index.mjs'));
const bench = process.argv[2] ?? join(root, 'build/default/kavbench');

const server = spawn(bench, ['serve'], {stdio: ['ignore', 'pipe', 'inherit']});
const url = await new Promise((resolve) => {
    let output = '';
    server.stdout.on('data', (data) => {
        output += data;
        if (output.includes('\n')) {
            resolve(output.split('\n')[0].trim());
        }
    });
});
const browser =
    await chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
const unlimited = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-frame-rate-limit', '--disable-gpu-vsync'],
});

// Frames the page draws a second over ten seconds, and the script's time in
// each (the browser's rasterising and compositing come on top), once the
// faces it asks for have come; `query` is added to the page's address.
async function frameRate(deviceScaleFactor, query = '', on = browser) {
    const page = await on.newPage({viewport: {width: 1900, height: 1000}, deviceScaleFactor});
    await page.goto(`${url}${query}`);
    await page.evaluate(() => window.kavLive.ready);
    const facesMs = await page.evaluate(async () => {
        const started = performance.now();
        await window.kavLive.view.facesReady();
        return performance.now() - started;
    });
    await page.waitForTimeout(2000);
    const result = await page.evaluate(
        () => new Promise((resolve) => {
            const view = window.kavLive.view;
            const draw = view.draw.bind(view);
            let drawing = 0;
            let drawn = 0;
            view.draw = (now) => {
                const started = performance.now();
                const any = draw(now);
                if (any) {
                    drawing += performance.now() - started;
                    drawn += 1;
                }
                return any;
            };
            const start = performance.now();
            let frames = 0;
            const frame = (now) => {
                frames += 1;
                if (now - start < 10000) {
                    requestAnimationFrame(frame);
                } else {
                    const seconds = (now - start) / 1000;
                    resolve({
                        animationFrames: frames / seconds,
                        framesDrawn: drawn / seconds,
                        scriptMsPerFrame: drawing / drawn,
                        canvas: `${view.canvas.width} x ${view.canvas.height}`,
                    });
                }
            };
            requestAnimationFrame(frame);
        }),
    );
    await page.close();
    return {facesMs, ...result};
}

// At night, both dimmers turning a step every update for three seconds (the
// lamps the server sends changing as fast as they can): the frames a second
// and the longest frame while every picture is lit anew, gauge by gauge; then
// the milliseconds from one more step until every gauge is drawn in it.
async function dimmerTurning() {
    const page = await browser.newPage({viewport: {width: 1900, height: 1000}});
    await page.goto(`${url}?lighting=night`);
    await page.evaluate(() => window.kavLive.ready);
    await page.waitForFunction(() => window.kavLive.view.relit());
    const result = await page.evaluate(async () => {
        const view = window.kavLive.view;
        const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        let step = 0;
        const turn = () => {
            step += 1;
            view.setLights({instruments: 0.2 + step / 200, panel: 0.2 + step / 200});
        };
        const turning = setInterval(turn, 1000 / 18);
        const start = await nextFrame();
        let frames = 0;
        let longest = 0;
        for (let last = start, now = start; now - start < 3000; last = now) {
            now = await nextFrame();
            frames += 1;
            longest = Math.max(longest, now - last);
        }
        clearInterval(turning);
        while (!view.relit()) {
            await nextFrame();
        }
        turn();
        const stepped = performance.now();
        while (!view.relit()) {
            await nextFrame();
        }
        return {
            framesPerSecond: frames / 3,
            longestFrameMs: longest,
            stepLitMs: performance.now() - stepped,
        };
    });
    await page.close();
    return result;
}

// Milliseconds from the page taking a press on the Nav1 fine knob to the
// end of the frame that draws the new standby frequency, over 20 clicks.
async function clickToFrame() {
    const page = await browser.newPage({viewport: {width: 1900, height: 1000}});
    await page.goto(url);
    await page.evaluate(() => window.kavLive.ready);
    await page.waitForTimeout(1000);
    const target = await page.evaluate(() => {
        const view = window.kavLive.view;
        const entry = view.gauges.findIndex((gauge) => gauge.name === 'KAVRadioNav1');
        const gauge = view.gauges[entry];
        const index = gauge.states.findIndex((state) => state.text === '115.70');
        const bounds = view.canvas.getBoundingClientRect();
        return {
            entry,
            index,
            x: bounds.left + (gauge.x + (872.5 * gauge.width) / gauge.native.width) * view.scale,
            y: bounds.top + (gauge.y + (111.5 * gauge.height) / gauge.native.height) * view.scale,
        };
    });
    const times = [];
    for (let click = 0; click < 20; click += 1) {
        // Armed before the click, so that the press cannot come first.
        await page.evaluate(({entry, index}) => {
            const view = window.kavLive.view;
            const state = view.gauges[entry].states[index];
            const before = state.text;
            let pressed = null;
            window.kavLive.pointer.overlay.addEventListener(
                'pointerdown',
                () => { pressed = performance.now(); },
                {capture: true, once: true},
            );
            window.clickToFrame = new Promise((resolve) => {
                view.onFrame = () => {
                    if (pressed !== null && state.text !== before) {
                        view.onFrame = null;
                        resolve(performance.now() - pressed);
                    }
                };
            });
        }, target);
        await page.mouse.click(target.x, target.y);
        times.push(await page.evaluate(() => window.clickToFrame));
        await page.waitForTimeout(150);
    }
    await page.close();
    times.sort((a, b) => a - b);
    return {
        medianMs: times[times.length / 2],
        p90Ms: times[Math.floor(times.length * 0.9)],
        minMs: times[0],
        maxMs: times.at(-1),
    };
}

try {
    console.log('frames, 1 device pixel per CSS pixel:', await frameRate(1));
    console.log('frames, 2 device pixels per CSS pixel:', await frameRate(2));
    console.log('frames unlimited, 1 device pixel per CSS pixel:',
                await frameRate(1, '', unlimited));
    console.log('frames unlimited, 2 device pixels per CSS pixel:',
                await frameRate(2, '', unlimited));
    console.log('frames at night, 1 device pixel per CSS pixel:',
                await frameRate(1, '?lighting=night'));
    console.log('dimmers turning at night:', await dimmerTurning());
    console.log('click to frame:', await clickToFrame());
} finally {
    await browser.close();
    await unlimited.close();
    server.kill('SIGINT');
}
