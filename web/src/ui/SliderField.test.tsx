import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { SliderField } from "./SliderField";

function Controlled({ initial, onChange, ...rest }: { initial: number; onChange: (v: number) => void; min: number; max: number; unit?: string; showInput?: boolean }) {
  const [value, setValue] = useState(initial);
  return (
    <SliderField
      label="Size"
      value={value}
      onChange={(v) => {
        onChange(v);
        setValue(v);
      }}
      {...rest}
    />
  );
}

const box = () => screen.getByRole("spinbutton", { name: "Size" }) as HTMLInputElement;

describe("SliderField", () => {
  it("passes typed numbers on at once and limits them on blur", () => {
    const onChange = vi.fn();
    render(<Controlled initial={40} min={0} max={100} onChange={onChange} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "250" } });
    expect(onChange).toHaveBeenLastCalledWith(250);
    fireEvent.blur(box());
    expect(onChange).toHaveBeenLastCalledWith(100);
    expect(box().value).toBe("100");
  });

  it("reads an emptied box as 0 and settles on the lower limit", () => {
    const onChange = vi.fn();
    render(<Controlled initial={12} min={1} max={30} onChange={onChange} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "" } });
    expect(onChange).toHaveBeenLastCalledWith(0);
    fireEvent.blur(box());
    expect(onChange).toHaveBeenLastCalledWith(1);
    expect(box().value).toBe("1");
  });

  it("keeps the typed text while editing and follows outside changes otherwise", () => {
    const { rerender } = render(<SliderField label="Size" value={5} onChange={() => {}} min={0} max={10} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "7.0" } });
    rerender(<SliderField label="Size" value={7} onChange={() => {}} min={0} max={10} />);
    expect(box().value).toBe("7.0");
    fireEvent.blur(box());
    rerender(<SliderField label="Size" value={3} onChange={() => {}} min={0} max={10} />);
    expect(box().value).toBe("3");
  });

  it("moves with the range and shows value and unit as text without a box", () => {
    const onChange = vi.fn();
    render(<Controlled initial={12} min={0} max={50} unit="px" showInput={false} onChange={onChange} />);
    expect(screen.getByText("12px")).toBeInTheDocument();
    fireEvent.change(screen.getByRole("slider", { name: "Size" }), { target: { value: "20" } });
    expect(onChange).toHaveBeenLastCalledWith(20);
    expect(screen.getByText("20px")).toBeInTheDocument();
  });

  it("disables both inputs", () => {
    render(<SliderField label="Size" value={5} onChange={() => {}} min={0} max={10} disabled />);
    expect(box()).toBeDisabled();
    expect(screen.getByRole("slider")).toBeDisabled();
  });
});
