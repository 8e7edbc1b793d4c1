// Typed values are kept as soon as the store can take them: a change goes out
// once the write before it has finished, and everything changed meanwhile goes
// out together in the next one. A hard stop then loses at most what one write
// carried, and a fast typist still costs only one write in flight at a time.

export interface KeeperOptions {
  /** Wait before the first retry after a failed write; it doubles with each further failure. */
  retryDelayMs?: number;
  /** The longest wait between retries. */
  maxRetryDelayMs?: number;
}

interface Waiter {
  /** The change this caller needs in the store. */
  change: number;
  resolve: () => void;
  reject: (error: unknown) => void;
}

/**
 * Keeps one changing value in the store through `write`, which must write the
 * value as it is when called. A failed write is reported once, retried until
 * one succeeds, and the recovery is reported too.
 */
export class Keeper {
  private changes = 0;
  private kept = 0;
  private writing = false;
  private startQueued = false;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private failures = 0;
  private waiters: Waiter[] = [];
  private readonly failureListeners = new Set<(error: unknown) => void>();
  private readonly recoveryListeners = new Set<() => void>();
  private readonly retryDelayMs: number;
  private readonly maxRetryDelayMs: number;

  constructor(
    private readonly write: () => Promise<void>,
    options: KeeperOptions = {},
  ) {
    this.retryDelayMs = options.retryDelayMs ?? 1000;
    this.maxRetryDelayMs = options.maxRetryDelayMs ?? 10_000;
  }

  /** Whether the last write failed and the value is not yet kept. */
  get failing(): boolean {
    return this.failures > 0;
  }

  /** Called when keeping starts failing (not again for each retry). */
  onFailure(listener: (error: unknown) => void): void {
    this.failureListeners.add(listener);
  }

  /** Called when a write succeeds again after a failure. */
  onRecovery(listener: () => void): void {
    this.recoveryListeners.add(listener);
  }

  /** The value changed: it is written once the write in flight, if any, has finished. */
  changed(): void {
    this.changes += 1;
    // A change is also a retry: the user should not wait for the timer to see it kept.
    this.cancelRetry();
    this.queueStart();
  }

  /** Gives up the change not yet kept: no more retries, and the store keeps what it has. */
  abandon(): void {
    this.cancelRetry();
    this.kept = this.changes;
    const recovered = this.failures > 0;
    this.failures = 0;
    if (recovered) for (const listener of this.recoveryListeners) listener();
  }

  /** Writes the value as it is now and resolves once it is kept; rejects when that write fails. */
  flush(): Promise<void> {
    this.changed();
    const change = this.changes;
    return new Promise<void>((resolve, reject) => {
      this.waiters.push({ change, resolve, reject });
    });
  }

  // Changes made in the same turn of the page (one event handler) share a write.
  private queueStart(): void {
    if (this.writing || this.startQueued) return;
    this.startQueued = true;
    queueMicrotask(() => {
      this.startQueued = false;
      this.start();
    });
  }

  private start(): void {
    if (this.writing || this.kept >= this.changes) return;
    this.cancelRetry();
    this.writing = true;
    const change = this.changes;
    // A write that throws before it returns a promise fails like one that rejects.
    const written = (async () => {
      await this.write();
    })();
    written.then(
      () => {
        this.succeeded(change);
      },
      (error: unknown) => {
        this.failed(change, error);
      },
    );
  }

  private succeeded(change: number): void {
    this.writing = false;
    this.kept = change;
    const recovered = this.failures > 0;
    this.failures = 0;
    this.settle(change, (waiter) => {
      waiter.resolve();
    });
    if (recovered) for (const listener of this.recoveryListeners) listener();
    this.queueStart();
  }

  private failed(change: number, error: unknown): void {
    this.writing = false;
    this.failures += 1;
    this.settle(change, (waiter) => {
      waiter.reject(error);
    });
    if (this.failures === 1) for (const listener of this.failureListeners) listener(error);
    const delay = Math.min(this.retryDelayMs * 2 ** (this.failures - 1), this.maxRetryDelayMs);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      this.start();
    }, delay);
  }

  /** Answers every caller whose change the finished write carried. */
  private settle(change: number, answer: (waiter: Waiter) => void): void {
    const done = this.waiters.filter((waiter) => waiter.change <= change);
    this.waiters = this.waiters.filter((waiter) => waiter.change > change);
    for (const waiter of done) answer(waiter);
  }

  private cancelRetry(): void {
    if (this.retryTimer === null) return;
    clearTimeout(this.retryTimer);
    this.retryTimer = null;
  }
}
