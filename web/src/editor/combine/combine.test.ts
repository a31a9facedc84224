import { beforeEach, describe, expect, it } from "vitest";
import { MAX_COMBINE_ITEMS, useCombineStore } from "./combineStore";
import { gridFor, mergeScreenshots, planMerge } from "./mergeScreenshots";

const shots = [
  { width: 800, height: 600 },
  { width: 400, height: 300 },
  { width: 800, height: 600 },
];

describe("combine layout", () => {
  it.each([
    ["auto", 2, 2, 1624, 1224, [0, 0], [1024, 150], [0, 624]],
    ["horizontal", 3, 1, 2448, 600, [0, 0], [1024, 150], [1648, 0]],
    ["vertical", 1, 3, 800, 1848, [0, 0], [200, 774], [0, 1248]],
  ] as const)("%s: %i×%i cells, %i×%i", (layout, columns, rows, width, height, ...cells) => {
    const plan = planMerge(shots, layout, 24);
    expect([plan.columns, plan.rows, plan.width, plan.height]).toEqual([columns, rows, width, height]);
    expect(plan.cells.map((c) => [c.x, c.y])).toEqual(cells);
  });

  it.each([
    [0, 0, 0],
    [1, 1, 1],
    [5, 3, 2],
    [10, 4, 3],
  ])("auto grid of %i is %i columns × %i rows", (n, columns, rows) => {
    expect(gridFor(n, "auto")).toEqual({ columns, rows });
  });

  it("merging nothing fails with its text", async () => {
    await expect(mergeScreenshots([], { layout: "auto", gap: 24 })).rejects.toThrow("Add at least one screenshot to combine.");
  });
});

describe("combine store", () => {
  beforeEach(() => useCombineStore.setState({ items: [], layout: "auto" }));

  it("labels, copies the bytes and refuses a thirteenth item", () => {
    const bytes = new Uint8Array([1, 2]);
    const id = useCombineStore.getState().addItem({ bytes, width: 4, height: 3 });
    bytes[0] = 9;
    const [first] = useCombineStore.getState().items;
    expect(first).toMatchObject({ id, label: "Shot 1", width: 4, height: 3 });
    expect(Array.from(first.bytes)).toEqual([1, 2]);
    for (let i = 1; i < MAX_COMBINE_ITEMS; i++) useCombineStore.getState().addItem({ bytes, width: 1, height: 1, label: i === 1 ? "Named" : undefined });
    expect(useCombineStore.getState().items[1].label).toBe("Named");
    expect(useCombineStore.getState().items[11].label).toBe("Shot 12");
    expect(useCombineStore.getState().addItem({ bytes, width: 1, height: 1 })).toBe("");
    expect(useCombineStore.getState().items).toHaveLength(12);
  });
});
