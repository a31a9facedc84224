// The user's background images, kept in the page's IndexedDB.

export const IMAGE_DB_NAME = "dovrelle-images";
export const IMAGE_DB_VERSION = 1;
export const IMAGE_STORE = "background-images";
export const LIBRARY_LIMIT = 12;

export interface ImageRecord {
  id: string;
  dataUrl: string;
  thumbnail: string;
  timestamp: number;
}

let opening: Promise<IDBDatabase> | null = null;

export function openImageDb(): Promise<IDBDatabase> {
  if (opening) return opening;
  opening = new Promise<IDBDatabase>((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(IMAGE_DB_NAME, IMAGE_DB_VERSION);
    } catch {
      reject(new Error("Failed to open IndexedDB"));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(IMAGE_STORE)) {
        const store = db.createObjectStore(IMAGE_STORE, { keyPath: "id" });
        store.createIndex("timestamp", "timestamp", { unique: false });
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(new Error("Failed to open IndexedDB"));
  });
  // A failed open may succeed later (e.g. storage freed): do not keep the rejection.
  opening.catch(() => {
    opening = null;
  });
  return opening;
}

/** Forgets the shared connection; for tests that delete the database. */
export function closeImageDb(): void {
  const pending = opening;
  opening = null;
  void pending?.then((db) => db.close()).catch(() => undefined);
}

function run<T>(mode: IDBTransactionMode, failure: string, body: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return openImageDb().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        try {
          const tx = db.transaction(IMAGE_STORE, mode);
          const request = body(tx.objectStore(IMAGE_STORE));
          tx.oncomplete = () => resolve(request.result);
          tx.onerror = () => reject(new Error(failure));
          tx.onabort = () => reject(new Error(failure));
        } catch {
          reject(new Error(failure));
        }
      }),
  );
}

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

export function newImageId(now = Date.now()): string {
  const random = crypto.getRandomValues(new Uint8Array(9));
  return `img_${now}_${Array.from(random, (b) => BASE36[b % 36]).join("")}`;
}

export function putImage(record: ImageRecord): Promise<void> {
  return run("readwrite", "Failed to add image", (s) => s.put(record)).then(() => undefined);
}

/** Every record, newest first. */
export function getAllImages(): Promise<ImageRecord[]> {
  return run<ImageRecord[]>("readonly", "Failed to get images", (s) => s.getAll()).then((all) =>
    all.sort((a, b) => b.timestamp - a.timestamp),
  );
}

export function getImage(id: string): Promise<ImageRecord | undefined> {
  return run<ImageRecord | undefined>("readonly", "Failed to get image", (s) => s.get(id));
}

export function removeImage(id: string): Promise<void> {
  return run("readwrite", "Failed to remove image", (s) => s.delete(id)).then(() => undefined);
}

export function clearImages(): Promise<void> {
  return run("readwrite", "Failed to clear images", (s) => s.clear()).then(() => undefined);
}

/** Deletes all but the newest `keep` records; answers the ids that are left, newest first. */
export async function pruneImages(keep = LIBRARY_LIMIT): Promise<ImageRecord[]> {
  const all = await getAllImages();
  for (const old of all.slice(keep)) await removeImage(old.id);
  return all.slice(0, keep);
}
