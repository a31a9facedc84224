// Stand-in body of the main window until the editor layout lands.
export function MainPlaceholder() {
  return (
    <div className="canvas-area spatial-gap flex h-screen w-screen flex-col items-center justify-center">
      <div className="glass floating-panel px-8 py-6 text-center">
        <h1 className="text-lg font-semibold">Quorvane</h1>
      </div>
    </div>
  );
}
