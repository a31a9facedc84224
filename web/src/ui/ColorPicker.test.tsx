import { fireEvent, render, screen } from "@testing-library/react";
import { ColorPicker } from "./ColorPicker";

describe("ColorPicker", () => {
  it("places the markers for pure green", () => {
    render(<ColorPicker color="#00ff00" onChange={() => {}} />);
    const field = screen.getByTestId("color-field-marker");
    expect(field.style.left).toBe("100%");
    expect(field.style.top).toBe("0%");
    expect(parseFloat(screen.getByTestId("hue-marker").style.left)).toBeCloseTo(100 / 3, 5);
  });

  it("takes only complete HEX colours", () => {
    const onChange = vi.fn();
    render(<ColorPicker color="#ff0000" onChange={onChange} />);
    const hex = screen.getByRole("textbox", { name: "HEX" }) as HTMLInputElement;
    fireEvent.change(hex, { target: { value: "12345" } });
    expect(onChange).not.toHaveBeenCalled();
    expect(hex.value).toBe("#ff0000");
    fireEvent.change(hex, { target: { value: "ab12cd" } });
    expect(onChange).toHaveBeenCalledWith("#ab12cd");
  });

  it("cycles its input modes and converts channel edits", () => {
    const onChange = vi.fn();
    render(<ColorPicker color="#336699" onChange={onChange} />);
    fireEvent.click(screen.getByTitle("Switch to RGB"));
    fireEvent.change(screen.getByRole("spinbutton", { name: "R" }), { target: { value: "300" } });
    expect(onChange).toHaveBeenLastCalledWith("#ff6699");
    fireEvent.change(screen.getByRole("spinbutton", { name: "G" }), { target: { value: "abc" } });
    expect(onChange).toHaveBeenLastCalledWith("#330099");
    fireEvent.click(screen.getByTitle("Switch to HSL"));
    expect((screen.getByRole("spinbutton", { name: "H" }) as HTMLInputElement).value).toBe("210");
    fireEvent.change(screen.getByRole("spinbutton", { name: "L" }), { target: { value: "100" } });
    expect(onChange).toHaveBeenLastCalledWith("#ffffff");
    fireEvent.click(screen.getByTitle("Switch to HEX"));
    expect(screen.getByRole("textbox", { name: "HEX" })).toBeInTheDocument();
  });

  it("keeps a hue chosen on a grey when the grey comes back", () => {
    const onChange = vi.fn();
    const { rerender } = render(<ColorPicker color="#808080" onChange={onChange} />);
    const strip = screen.getByTestId("hue-strip");
    vi.spyOn(strip, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, width: 200, height: 16 } as DOMRect);
    fireEvent.mouseDown(strip, { clientX: 100, clientY: 8 });
    fireEvent.mouseUp(document);
    expect(parseFloat(screen.getByTestId("hue-marker").style.left)).toBeCloseTo(50, 5);
    rerender(<ColorPicker color="#808080" onChange={onChange} />);
    expect(parseFloat(screen.getByTestId("hue-marker").style.left)).toBeCloseTo(50, 5);
  });

  it("picks on the field while dragging", () => {
    const onChange = vi.fn();
    render(<ColorPicker color="#ff0000" onChange={onChange} />);
    const field = screen.getByTestId("color-field");
    vi.spyOn(field, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, width: 200, height: 120 } as DOMRect);
    fireEvent.mouseDown(field, { clientX: 0, clientY: 0 });
    expect(onChange).toHaveBeenLastCalledWith("#ffffff");
    fireEvent.mouseMove(document, { clientX: 500, clientY: 500 });
    expect(onChange).toHaveBeenLastCalledWith("#000000");
    fireEvent.mouseUp(document);
    fireEvent.mouseMove(document, { clientX: 200, clientY: 0 });
    expect(onChange).toHaveBeenCalledTimes(2);
  });
});
