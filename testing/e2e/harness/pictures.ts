// Whether a picture on the page has arrived with pixels (evaluated in the page).
export const pictureLoaded = (image: HTMLImageElement) => image.complete && image.naturalWidth > 0;
