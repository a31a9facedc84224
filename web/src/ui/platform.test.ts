import { getPlatform, isMacPlatform, resetPlatformForTests } from "./platform";

describe("getPlatform", () => {
  afterEach(() => resetPlatformForTests());

  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["", "unknown"],
  ])("%j is %s", async (agent, platform) => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue(agent);
    await expect(getPlatform()).resolves.toBe(platform);
  });

  it("decides once per page and reports macOS only after deciding", async () => {
    const agent = vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Macintosh");
    expect(isMacPlatform()).toBe(false);
    await getPlatform();
    expect(isMacPlatform()).toBe(true);
    agent.mockReturnValue("Windows NT 10.0");
    await expect(getPlatform()).resolves.toBe("macos");
  });
});
