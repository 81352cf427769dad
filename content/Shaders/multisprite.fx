// Sprite effect of the alpha pass. A plain sprite shows gLMap0 at its own
// coordinates. A packed figure is drawn on a shared quad whose coordinates
// count pixels of the untrimmed frame; each layer k (gLMap1 the figure, 2 and
// 3 drawn over it) is its page sampled at (uv - gLVeckp) x gLVeckr and is
// transparent outside its frame rectangle gLLimk (left, top, right, bottom).
// textot is the number of maps set; the opacity is scaled by 1 - texalp.

texture gLMap0;
texture gLMap1;
texture gLMap2;
texture gLMap3;
int textot = 1;
float texalp = 0.0;

float2 gLVec1p = {0.0, 0.0};
float2 gLVec2p = {0.0, 0.0};
float2 gLVec3p = {0.0, 0.0};
float2 gLVec1r = {1.0, 1.0};
float2 gLVec2r = {1.0, 1.0};
float2 gLVec3r = {1.0, 1.0};
float4 gLLim1 = {0.0, 0.0, 1.0, 1.0};
float4 gLLim2 = {0.0, 0.0, 1.0, 1.0};
float4 gLLim3 = {0.0, 0.0, 1.0, 1.0};

sampler sMap0 = sampler_state {
    Texture = <gLMap0>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};
sampler sMap1 = sampler_state {
    Texture = <gLMap1>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};
sampler sMap2 = sampler_state {
    Texture = <gLMap2>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};
sampler sMap3 = sampler_state {
    Texture = <gLMap3>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

struct PS_IN {
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
    float2 uv : TEXCOORD0;
};

// One layer's texel; alpha 0 outside its frame rectangle.
float4 layer(sampler map, float2 uv, float2 offset, float2 scale, float4 limit) {
    float2 at = (uv - offset) * scale;
    float4 texel = tex2D(map, at);
    float inside = step(limit.x, at.x) * step(at.x, limit.z) * step(limit.y, at.y) *
                   step(at.y, limit.w);
    texel.a *= inside;
    return texel;
}

float4 over(float4 below, float4 above) {
    float4 result;
    result.a = above.a + below.a * (1.0 - above.a);
    result.rgb = (above.rgb * above.a + below.rgb * below.a * (1.0 - above.a)) /
                 max(result.a, 0.00001);
    return result;
}

float4 psSprite(PS_IN i) : COLOR {
    float4 colour = tex2D(sMap0, i.uv);
    if (textot > 1) {
        colour = layer(sMap1, i.uv, gLVec1p, gLVec1r, gLLim1);
    }
    if (textot > 2) {
        colour = over(colour, layer(sMap2, i.uv, gLVec2p, gLVec2r, gLLim2));
    }
    if (textot > 3) {
        colour = over(colour, layer(sMap3, i.uv, gLVec3p, gLVec3r, gLLim3));
    }
    colour.a *= 1.0 - texalp;
    return colour;
}

technique Technique0 {
    pass P0 {
        VertexShader = NULL;
        PixelShader = compile ps_2_0 psSprite();
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
        CullMode = None;
    }
}
