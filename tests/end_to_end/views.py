"""What a player sees in the game's windows, read from screenshots.

Every function takes a Picture of one window's client area (see Window.grab) and looks
for the things a person would look for: the heroine, the shots, the status panel, the
HP bar, the enemies, the game-over picture and ellipse. Places are client pixels.

The heroine is the only picture in the game drawn with magenta, so magenta pixels mark
her wherever she is; shots are small yellow ovals; the status panel is the only cyan.
"""

from game_driver import twips

NAVY = (0, 0, 128)
TITLE_BACKGROUND = (0, 0, 64)
TITLE_ORANGE = (255, 128, 0)
MAGENTA = (255, 0, 255)
SHOT_YELLOW = (255, 255, 0)
PANEL_CYAN = (0, 192, 192)
HELP_BACKGROUND = (128, 128, 255)
PALE_RED = (255, 128, 128)
LABEL_RED = (255, 0, 0)

# The ship's picture control is 495 x 615 twips.
SHIP_WIDTH, SHIP_HEIGHT = twips(495), twips(615)
# The status panel and, inside it, the HP bar (left 0, top 240, 2295 x 135 twips).
PANEL_WIDTH, PANEL_HEIGHT = twips(3255), twips(1095)
LIFE_BAR_TOP, LIFE_BAR_WIDTH, LIFE_BAR_HEIGHT = twips(240), twips(2295), twips(135)


def bounding_box(points):
    """(left, top, right, bottom) of the points, inclusive, or None for no points."""
    if not points:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))


def components(points, reach=1):
    """Groups points into clusters whose members lie within reach of one another
    (on both axes); returns a list of point lists."""
    remaining = set(points)
    groups = []
    while remaining:
        seed = remaining.pop()
        group, stack = [seed], [seed]
        while stack:
            x, y = stack.pop()
            for dx in range(-reach, reach + 1):
                for dy in range(-reach, reach + 1):
                    n = (x + dx, y + dy)
                    if n in remaining:
                        remaining.remove(n)
                        group.append(n)
                        stack.append(n)
        groups.append(group)
    return groups


# --- the battle window ---------------------------------------------------------------

def heroine(picture):
    """Bounding box of the heroine's magenta pixels, or None when she is not drawn (she
    blinks out every other step after a hit)."""
    points = picture.points_of(MAGENTA)
    return bounding_box(points) if len(points) >= 15 else None


def heroine_centred_at(picture, point, slack=2):
    """Whether the heroine is drawn inside the ship's rectangle centred on point."""
    box = heroine(picture)
    if box is None:
        return False
    x, y = point
    return (box[0] >= x - SHIP_WIDTH / 2 - slack and box[2] <= x + SHIP_WIDTH / 2 + slack
            and box[1] >= y - SHIP_HEIGHT / 2 - slack and box[3] <= y + SHIP_HEIGHT / 2 + slack)


def shots_above(picture, centre_x, top, height=None):
    """Tops (x, y) of the shot ovals in flight straight above a ship whose centre column is
    centre_x and whose top is top, up to height pixels above it (default: the whole field).
    A shot starts with its left edge on the ship's centre line and is about 5 x 8 pixels;
    a yellow patch of an enemy is larger or off the line."""
    left = int(centre_x) - 30
    upper = 0 if height is None else max(0, int(top) - height)
    points = picture.points_of(SHOT_YELLOW, left, upper, 66, int(top) - upper)
    found = []
    for group in components(points):
        x0, y0, x1, y1 = bounding_box(group)
        if (x1 - x0 < 6 and 2 <= y1 - y0 < 10
                and x0 >= centre_x - 2 and x1 <= centre_x + 7):
            found.append((x0, y0))
    return sorted(found, key=lambda p: p[1])


def column_clear(picture, centre_x, top, height=100, half_width=25):
    """Whether nothing but navy lies in the column of the given height right above the
    ship: no shot, and no enemy that would catch a new shot at once."""
    left = int(centre_x) - half_width
    return not picture.points(lambda c: c != NAVY, left, int(top) - height,
                              2 * half_width + 1, height, step=2)


def panel_box(picture):
    """Bounding box of the cyan status panel, or None."""
    points = picture.points_of(PANEL_CYAN)
    return bounding_box(points) if len(points) > 1000 else None


def life_fill(picture, panel_left=0, panel_top=0):
    """How many pixels of the HP bar are filled, along the bar's middle row."""
    y = panel_top + LIFE_BAR_TOP + LIFE_BAR_HEIGHT // 2
    return len(picture.points(lambda c: c[2] >= 150 and c[2] - c[0] >= 80 and c[2] - c[1] >= 30,
                              panel_left, y, LIFE_BAR_WIDTH, 1))


def enemies(picture, avoid, panel):
    """Centres (x, y) of the sprites on the field other than the heroine: clusters of
    non-navy pixels, sampled every third pixel, away from the point avoid (the ship) and
    outside the panel's box."""
    step = 3
    ax, ay = avoid

    def wanted(point):
        x, y = point
        if abs(x - ax) < SHIP_WIDTH and abs(y - ay) < SHIP_HEIGHT:
            return False
        if panel and panel[0] - 2 <= x <= panel[2] + 2 and panel[1] - 2 <= y <= panel[3] + 2:
            return False
        return True

    cells = [p for p in picture.points(lambda c: c != NAVY, step=step) if wanted(p)]
    grid = [(x // step, y // step) for x, y in cells]
    centres = []
    for group in components(grid, reach=2):
        if len(group) >= 40:
            centres.append((sum(g[0] for g in group) * step / len(group),
                            sum(g[1] for g in group) * step / len(group)))
    return centres


def clear_of_sprites(picture, point, panel, reach=60):
    """Whether no sprite can lie under the point: the square reaching that many pixels
    around it (more than a sprite's size) misses the panel's box and shows only the
    field's navy."""
    x, y = point
    left, top, right, bottom = x - reach, y - reach, x + reach, y + reach
    if panel and not (right < panel[0] or left > panel[2] or bottom < panel[1] or top > panel[3]):
        return False
    left, top = max(0, left), max(0, top)
    right, bottom = min(picture.width - 1, right), min(picture.height - 1, bottom)
    return picture.count(NAVY, left, top, right - left + 1, bottom - top + 1) == \
        (right - left + 1) * (bottom - top + 1)


def field_signature(picture, panel):
    """The field's colours outside the panel, sampled, to tell whether anything moved."""
    def outside(x, y):
        return not (panel and panel[0] <= x <= panel[2] and panel[1] <= y <= panel[3])
    return tuple(picture.pixel(x, y) for x, y in picture.points(lambda c: True, step=4)
                 if outside(x, y))


# --- the game-over window --------------------------------------------------------------

def pale_red_share(picture):
    """Share of the window's pixels painted in the ellipse's pale red."""
    return picture.count(PALE_RED) / float(picture.width * picture.height)
