import { fireEvent, render, screen } from "@testing-library/react";
import { CustomSelect } from "./CustomSelect";
import { placeSelectList } from "./selectPlacement";

const options = [
  { value: "en", label: "English" },
  { value: "vi", label: "Tiếng Việt" },
  { value: "de", label: "Deutsch" },
];

describe("CustomSelect", () => {
  it("shows an empty label for an unknown value and opens on the first option", () => {
    render(<CustomSelect options={options} value="xx" onChange={() => {}} ariaLabel="Language" />);
    const button = screen.getByRole("combobox", { name: "Language" });
    expect(button).toHaveTextContent(/^$/);
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    expect(button.getAttribute("aria-activedescendant")).toMatch(/^custom-select-.+-option-0$/);
    expect(screen.getByRole("listbox").id).toBe(button.getAttribute("aria-controls"));
  });

  it("moves with the arrow keys within the list and chooses with Enter", () => {
    const onChange = vi.fn();
    render(<CustomSelect options={options} value="vi" onChange={onChange} ariaLabel="Language" />);
    const button = screen.getByRole("combobox");
    fireEvent.keyDown(button, { key: "ArrowDown" });
    expect(button.getAttribute("aria-activedescendant")).toMatch(/-option-1$/);
    fireEvent.keyDown(button, { key: "ArrowDown" });
    fireEvent.keyDown(button, { key: "ArrowDown" });
    expect(button.getAttribute("aria-activedescendant")).toMatch(/-option-2$/);
    fireEvent.keyDown(button, { key: "ArrowUp" });
    fireEvent.keyDown(button, { key: "ArrowUp" });
    fireEvent.keyDown(button, { key: "ArrowUp" });
    expect(button.getAttribute("aria-activedescendant")).toMatch(/-option-0$/);
    fireEvent.keyDown(button, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith("en");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("closes on Escape, on a mouse-down outside and on a second click", () => {
    render(
      <div>
        <p>outside</p>
        <CustomSelect options={options} value="en" onChange={() => {}} />
      </div>,
    );
    const button = screen.getByRole("combobox");
    fireEvent.click(button);
    fireEvent.keyDown(button, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByText("outside"));
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(button);
    fireEvent.click(button);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("chooses a clicked option and marks the selected one", () => {
    const onChange = vi.fn();
    render(<CustomSelect options={options} value="de" onChange={onChange} />);
    fireEvent.click(screen.getByRole("combobox"));
    expect(screen.getByRole("option", { name: "Deutsch" })).toHaveAttribute("aria-selected", "true");
    fireEvent.click(screen.getByRole("option", { name: "Tiếng Việt" }));
    expect(onChange).toHaveBeenCalledWith("vi");
  });
});

describe("placeSelectList", () => {
  it.each([
    ["below with room", { top: 100, bottom: 130 }, 150, 800, 134],
    ["above near the bottom", { top: 700, bottom: 730 }, 150, 800, 546],
    ["unmeasured counts as 200", { top: 560, bottom: 590 }, null, 800, 356],
    ["tall list in a short viewport", { top: 40, bottom: 70 }, 192, 240, 8],
  ])("%s", (_, button, height, viewport, top) => {
    expect(placeSelectList(button, height, viewport)).toBe(top);
  });
});
