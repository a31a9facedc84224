import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  children: ReactNode;
  fallback?: ReactNode;
}

interface State {
  error: Error | null;
}

/** Keeps a rendering fault of the editor from blanking the whole window. */
export class AppErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error("App Error:", error, info);
  }

  render() {
    if (!this.state.error) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    return (
      <div className="flex h-full min-h-screen flex-col items-center justify-center gap-3 bg-gray-900 p-8 text-white">
        <h1 className="text-xl font-semibold">Something went wrong</h1>
        <p className="max-w-lg text-center text-sm text-gray-400">{this.state.error.message}</p>
        <button
          type="button"
          className="rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium hover:bg-blue-500"
          onClick={() => this.setState({ error: null })}
        >
          Try Again
        </button>
      </div>
    );
  }
}
