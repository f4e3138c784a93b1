// A store whose code loads on its first use: each of its methods answers a promise, so a call made
// before the code is there waits for it. Calls keep their order: each waits for the same load,
// and the loaded store takes them in the order they were made.

type AsyncMethods<Store> = {
  [Name in keyof Store]: Store[Name] extends (...args: infer Args) => Promise<infer Answer> ? (...args: Args) => Promise<Answer> : never;
};

/**
 * The store `load` makes, reached through `methods` (every method of the store, listed once so the
 * type check finds one that is missing) before and after it has loaded. `load` runs on the first call.
 */
export function deferredStore<Store extends AsyncMethods<Store>>(load: () => Promise<Store>, methods: Record<keyof Store, true>): Store {
  let loaded: Promise<Store> | undefined;
  const store: Partial<Record<keyof Store, unknown>> = {};
  for (const name of Object.keys(methods) as (keyof Store)[]) {
    store[name] = async (...args: unknown[]) => {
      const target = await (loaded ??= load());
      return (target[name] as (...args: unknown[]) => Promise<unknown>)(...args);
    };
  }
  return store as Store;
}
