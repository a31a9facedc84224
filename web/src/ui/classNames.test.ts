import { classNames } from "./classNames";

describe("classNames", () => {
  it.each([
    [["a", false, ["b", ["c", null]], 0, "", "d"], "a b c d"],
    [[1, "x", undefined, { y: true }], "1 x"],
    [[[], [[]], null], ""],
  ])("%j gives %j", (args, expected) => {
    expect(classNames(...(args as never[]))).toBe(expected);
  });
});
