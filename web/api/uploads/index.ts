export { readFileAsBase64, READ_FAILED } from "./readBase64";
export * from "./uploadRequest";
export * from "./uploadRun";
