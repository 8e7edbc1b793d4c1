// The rule the host keeps for a calculation's name, checked here too so the dialogs can say what
// is wrong beside the name box before anything is sent; the host still refuses what breaks it.

const maxScenarioNameCharacters = 60;
const edgeSpace = /^[ \t\n\r\v\f]|[ \t\n\r\v\f]$/;

/** 1 to 60 characters as the host counts them (Unicode code points), no space at either end. */
export function isScenarioName(name: string): boolean {
  return (
    name !== '' && !edgeSpace.test(name) && Array.from(name).length <= maxScenarioNameCharacters
  );
}
