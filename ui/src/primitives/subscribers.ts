// The listeners of a framework-free store read through useSyncExternalStore: `subscribe` is the
// store's own subscribe; `notify` calls every listener once, and one that throws is logged
// without keeping the others from hearing of the change.
export interface Subscribers {
  subscribe(callback: () => void): () => void;
  notify(): void;
}

export function createSubscribers(): Subscribers {
  const callbacks = new Set<() => void>();
  return {
    subscribe(callback) {
      callbacks.add(callback);
      return () => {
        callbacks.delete(callback);
      };
    },
    notify() {
      for (const callback of [...callbacks]) {
        try {
          callback();
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
}
