import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/app.css";

function App() {
  return <main>Velic Zizi</main>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
