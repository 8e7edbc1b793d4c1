// Preview and restore of large backups through build/verimora-serve, as the page does them:
// the file posted to /__host/backup-file, then backup_restore replacing everything.
//
//   node bench/backup_restore.mjs [SHIFTS ...]     (default: 20000 29000)
//
// Each backup holds SHIFTS copies of the shift the page saves (host/tests/data/saved_shift.json),
// each with its own identity and day. For each it prints the file's size, the preview's and the
// restore's wall time with the server's processor time beside it, and the server's peak resident
// memory (VmHWM) over a fresh start.
// Goals: 20,000 shifts (about 120 MB) preview in ≤ 3 s and restore in ≤ 3 s; restoring the
// largest within 300 MB of peak memory. It asserts nothing.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const counts = process.argv.slice(2).map(Number);
if (counts.length === 0) counts.push(20000, 29000);

const saved = JSON.parse(readFileSync('host/tests/data/saved_shift.json', 'utf8')).record;

function backupText(shifts) {
  const parts = [
    '{"format":"verimora-pro-yedek","formatVersion":1,"programVersion":"1.0.0",',
    '"createdAt":"2026-12-14T08:30:00.125Z","values":{"standards.working":null,"standards.saved":null},',
    '"scenarios":[],"records":[',
  ];
  const start = Date.UTC(1996, 0, 1);
  const summary = JSON.stringify(saved.summary);
  const payload = JSON.stringify(saved.payload);
  for (let i = 0; i < shifts; i += 1) {
    const date = new Date(start + Math.floor(i / 3) * 86_400_000).toISOString().slice(0, 10);
    const id = `${i.toString(16).padStart(8, '0')}-0000-4000-8000-000000000000`;
    const shift = ['Gündüz', 'Akşam', 'Gece'][i % 3];
    parts.push(
      `${i === 0 ? '' : ','}\n{"id":"${id}","date":"${date}","shift":"${shift}",` +
        `"createdAt":"2026-12-14T08:30:00.125Z","summary":${summary},"payload":${payload}}`,
    );
  }
  parts.push(']}\n');
  return Buffer.from(parts.join(''), 'utf8');
}

async function startServe(dataDir) {
  const child = spawn('build/verimora-serve', ['--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', resolve);
    child.once('error', reject);
    child.once('exit', (code) =>
      reject(new Error(`verimora-serve ended (${code}) before its address`)),
    );
  });
  const peakMiB = () => {
    const status = readFileSync(`/proc/${child.pid}/status`, 'utf8');
    return Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024;
  };
  // User and system time of the server so far, in seconds: on a busy machine the wall time
  // also holds the time the server waited for a core.
  const cpuSeconds = () => {
    const fields = readFileSync(`/proc/${child.pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  };
  const stop = async () => {
    const exited = new Promise((done) => child.once('exit', done));
    child.kill('SIGTERM');
    await exited;
  };
  return { url, peakMiB, cpuSeconds, stop };
}

async function post(url, path, body, contentType) {
  const response = await fetch(new URL(path, url), {
    method: 'POST',
    headers: { Origin: new URL(url).origin, 'Content-Type': contentType },
    body,
  });
  const reply = await response.json();
  if (reply?.ok !== true) throw new Error(`${path}: ${reply?.error ?? `HTTP ${response.status}`}`);
  return reply.result;
}

const mib = (bytes) => (bytes / (1024 * 1024)).toFixed(1);
console.log('shifts   file MiB   preview s (cpu)   restore s (cpu)   peak MiB');
for (const shifts of counts) {
  const file = backupText(shifts);
  const dataDir = mkdtempSync(join(tmpdir(), 'verimora-restore-bench-'));
  const server = await startServe(dataDir);
  try {
    let cpu = server.cpuSeconds();
    let at = performance.now();
    const preview = await post(
      server.url,
      '/__host/backup-file?name=yedek.json',
      file,
      'application/json',
    );
    const previewSeconds = (performance.now() - at) / 1000;
    const previewCpu = server.cpuSeconds() - cpu;
    cpu = server.cpuSeconds();
    if (preview.recordCount !== shifts) throw new Error(`preview counted ${preview.recordCount}`);
    at = performance.now();
    const outcome = await post(
      server.url,
      '/__host/invoke',
      JSON.stringify({ name: 'backup_restore', args: { token: preview.token, mode: 'replace' } }),
      'application/json',
    );
    const restoreSeconds = (performance.now() - at) / 1000;
    const restoreCpu = server.cpuSeconds() - cpu;
    if (outcome.recordsAdded !== shifts) throw new Error(`restored ${outcome.recordsAdded}`);
    console.log(
      `${String(shifts).padStart(6)}   ${mib(file.length).padStart(8)}   ` +
        `${previewSeconds.toFixed(2).padStart(9)} (${previewCpu.toFixed(2)})   ` +
        `${restoreSeconds.toFixed(2).padStart(9)} (${restoreCpu.toFixed(2)})   ${server.peakMiB().toFixed(0).padStart(8)}`,
    );
  } finally {
    await server.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}
