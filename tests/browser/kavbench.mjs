// What the browser tests and the guide's picture scripts share: kavbench
// serve started and stopped, and Debian's Chromium launched.
import {spawn} from 'node:child_process';
import {chromium} from 'playwright-core';

// `bench` serve with `args` (and the global options `global`), until
// stopped; resolves once it prints its address.
export function serve(bench, args, global = []) {
    const server =
        spawn(bench, [...global, 'serve', ...args], {stdio: ['ignore', 'pipe', 'inherit']});
    return new Promise((resolve, reject) => {
        let output = '';
        server.on('exit', (code) => reject(new Error(`kavbench serve exited with ${code}`)));
        server.stdout.on('data', (data) => {
            output += data;
            const line = output.split('\n')[0];
            if (output.includes('\n')) {
                resolve({
                    url: line.trim(),
                    stop: () => new Promise((done) => {
                        server.removeAllListeners('exit');
                        server.on('exit', done);
                        server.kill('SIGINT');
                    }),
                });
            }
        });
    });
}

// Debian's Chromium, never a downloaded browser.
export function launchChromium() {
    return chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
}
