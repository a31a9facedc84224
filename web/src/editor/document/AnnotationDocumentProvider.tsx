import { createContext, useContext, type ReactNode } from "react";
import { useStore } from "zustand";
import type { AnnotationDocument, AnnotationDocumentStore } from "./annotationDocument";

const DocumentContext = createContext<AnnotationDocumentStore | null>(null);

export function AnnotationDocumentProvider({ store, children }: { store: AnnotationDocumentStore; children: ReactNode }) {
  return <DocumentContext.Provider value={store}>{children}</DocumentContext.Provider>;
}

export function useAnnotationDocumentStore(): AnnotationDocumentStore {
  const store = useContext(DocumentContext);
  if (!store) throw new Error("useAnnotationDocument must be used within an AnnotationDocumentProvider");
  return store;
}

export function useAnnotationDocument<T>(selector: (doc: AnnotationDocument) => T): T {
  return useStore(useAnnotationDocumentStore(), selector);
}
