import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";

import { UPLOAD_STORE_KEY, defaultUploadSettings, useUploadStore } from "../upload/uploadStore";
import { SharingSection } from "./SharingSection";

describe("SharingSection", () => {
  beforeEach(() => useUploadStore.setState({ ...defaultUploadSettings, isUploading: false }));

  it("shows only the switch while sharing is off, and the rest once it is on", () => {
    render(<SharingSection />);
    expect(screen.getByRole("heading", { name: "Sharing" })).toBeInTheDocument();
    expect(screen.getAllByRole("checkbox")).toHaveLength(1);
    expect(screen.getByText("Upload screenshots to the cloud and get a shareable link")).toBeInTheDocument();
    expect(screen.queryByText("Privacy note: avoid uploading sensitive screenshots.")).toBeNull();

    fireEvent.click(screen.getByLabelText("Enable sharing"));
    expect(useUploadStore.getState().enabled).toBe(true);
    expect(screen.getByText("Privacy note: avoid uploading sensitive screenshots.")).toBeInTheDocument();
    expect(screen.getAllByRole("checkbox").map((c) => (c as HTMLInputElement).checked)).toEqual([true, true, false, true]);
    expect(screen.getByText("Automatically upload after Capture & Beautify copies to clipboard")).toBeInTheDocument();
    expect(screen.getByText("Add a share button to the thumbnail quick actions")).toBeInTheDocument();
  });

  it("each control writes its own field and the stored value at once", () => {
    useUploadStore.setState({ enabled: true });
    render(<SharingSection />);
    fireEvent.click(screen.getByLabelText("Auto-copy link after upload"));
    fireEvent.click(screen.getByLabelText("Auto-upload after beautify"));
    fireEvent.click(screen.getByLabelText("Show in thumbnail"));
    expect(JSON.parse(localStorage.getItem(UPLOAD_STORE_KEY) ?? "null")).toEqual({
      state: { enabled: true, copyLinkAfterUpload: false, autoUpload: true, showInThumbnail: false },
      version: 2,
    });
  });
});
