export * from "./continuation";
export * from "./session";
export * from "./commands";
