export interface SocialSizePreset {
  id: string;
  platform: string;
  name: string;
  width: number;
  height: number;
  icon: string;
  ratioId: string;
  ratioLabel: string;
}

const row = (id: string, platform: string, name: string, width: number, height: number, icon: string, ratio: string): SocialSizePreset => ({
  id,
  platform,
  name,
  width,
  height,
  icon,
  ratioId: ratio,
  ratioLabel: ratio,
});

export const SOCIAL_SIZE_PRESETS: readonly SocialSizePreset[] = [
  row("twitter-post", "X/Twitter", "Post", 1600, 900, "𝕏", "16:9"),
  row("instagram-square", "Instagram", "Post (Square)", 1080, 1080, "📷", "1:1"),
  row("instagram-portrait", "Instagram", "Post (Portrait)", 1080, 1350, "📷", "4:5"),
  row("instagram-story", "Instagram", "Story/Reel", 1080, 1920, "📷", "9:16"),
  row("linkedin-post", "LinkedIn", "Post", 1200, 627, "💼", "1.91:1"),
  row("facebook-post", "Facebook", "Post", 1200, 630, "📘", "1.91:1"),
  row("youtube-thumbnail", "YouTube", "Thumbnail", 1280, 720, "▶️", "16:9"),
  row("producthunt", "Product Hunt", "Gallery", 1270, 760, "🚀", "5:3"),
];
