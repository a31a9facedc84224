/** The Base64 part of an image URL; text that is no data or blob URL is taken as Base64 already. */
export async function imageUrlToBase64(url: string): Promise<string> {
  if (url.startsWith("data:")) return afterComma(url, "Invalid data URL format");
  if (!url.startsWith("blob:")) return url;
  const blob = await (await fetch(url)).blob();
  const dataUrl = await new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(new Error("FileReader error"));
    reader.readAsDataURL(blob);
  });
  return afterComma(dataUrl, "Failed to extract base64 from blob");
}

function afterComma(dataUrl: string, failure: string): string {
  const comma = dataUrl.indexOf(",");
  if (comma < 0) throw new Error(failure);
  return dataUrl.slice(comma + 1);
}
