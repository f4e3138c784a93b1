import { createRoot } from "react-dom/client";
import "./styles/app.css";
import { App } from "./app/App";

// The page renders its one root component exactly once; App runs the start-up jobs after that render.
createRoot(document.getElementById("root")!).render(<App />);
