// Markup files under web/pages/ imported with `?partial`: their text, includes expanded.
declare module '*.html?partial' {
  const markup: string;
  export default markup;
}
